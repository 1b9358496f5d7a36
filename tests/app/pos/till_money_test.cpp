// The till's money rules: a table of money cases through the one money code (cart, payment, change
// texts, amounts due and missing), the change texts the receipt and its duplicate share, the number
// formats, and the cart operations.

#include "formatters.h"
#include "models/sale_change.h"
#include "pos/till_cart.h"
#include "pos/till_money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Builds one case's money state from positional values: sale total, VAT on or off, VAT rate in
// percent, main currency code, francs per dollar, payment currency code and amount received in
// that currency. Fields it does not set keep TillMoney's defaults. The rate runs francs per
// dollar: 5 USD at 2800 counts as 14000 FC.
TillMoney inputs(double total, bool vat, double rate, const char* main, double usdRate, const char* paid, double received)
{
    TillMoney money;
    money.total = total;
    money.tvaEnabled = vat;
    money.tvaRate = rate;
    money.mainCurrency = QString::fromLatin1(main);
    money.usdRate = usdRate;
    money.paymentCurrency = QString::fromLatin1(paid);
    money.receivedAmount = received;
    return money;
}

// This error is expected when the payment currency differs from the main one and the rate is not
// valid. Paying in the main currency at rate 0 expects no error, only N/D for the equivalent.
const char* kInvalidRate = "Taux de change invalide. Vérifiez les paramètres de devise.";

} // namespace

// Every case goes through the one money code: whether it is enough, what "monnaie" stores, the texts
// the panel shows and the receipt prints, what is due and what is missing in the payment currency.
TEST(TillMoneyTest, MoneyCases)
{
    const double inf = std::numeric_limits<double>::infinity();
    // storedChange is the raw change() in the main currency. change and equivalent are receipt
    // texts; due and missing are in the payment currency. An empty string means no text and no
    // error are expected.
    const struct {
        const char* name;
        TillMoney money;
        bool enough;
        double storedChange;  // "monnaie"
        const char* change;
        const char* equivalent;
        const char* due;      // in the payment currency, when it is not the main one
        const char* missing;
        const char* error;
    } cases[] = {
        {"dollars: 10 - 8.90 gives back 1,10, i.e. 3 080 FC", inputs(8.90, false, 0, "USD", 2800, "USD", 10), true, 1.1,
         "1,10", "3 080", "", "", ""},
        {"dollars: a real fraction of a cent is cut", inputs(10, false, 0, "USD", 2800, "USD", 13.456), true, 3.456,
         "3,45", "9 660", "", "", ""},
        {"francs: 1 499.9 is cut to 1 499", inputs(500.1, false, 0, "CDF", 2800, "CDF", 2000), true, 1499.9, "1 499",
         "0,53", "", "", ""},
        {"5.67 + 3.54 + 6.94 paid with exactly 16.15", inputs(0.0 + 5.67 + 3.54 + 6.94, false, 0, "USD", 2800, "USD", 16.15),
         true, 0, "0,00", "0", "", "", ""},
        {"three items at 0.10 paid with 0.3", inputs(0.0 + 0.1 + 0.1 + 0.1, false, 0, "USD", 2800, "USD", 0.3), true, 0,
         "0,00", "0", "", "", ""},
        {"9 999.6 FC for 10 000 FC is short", inputs(10000, false, 0, "CDF", 2800, "CDF", 9999.6), false, -0.4, "0", "0,00",
         "", "1", ""},
        {"francs with VAT 16 %, paid 5 dollars", inputs(10000, true, 16, "CDF", 2800, "USD", 5), true, 2400, "2 400",
         "0,85", "4,15", "", ""},
        {"francs, 4 230 FC paid 1,51 USD: 2 FC short, one cent missing", inputs(4230, false, 0, "CDF", 2800, "USD", 1.51),
         false, 4228 - 4230.0, "-2", "0,00", "1,52", "0,01", ""},
        {"dollars paid 30 000 francs", inputs(10, false, 0, "USD", 2800, "CDF", 30000), true, 30000.0 / 2800 - 10, "0,71",
         "1 988", "28 000", "", ""},
        {"dollars paid 27 999 francs: 1 FC missing", inputs(10, false, 0, "USD", 2800, "CDF", 27999), false,
         27999.0 / 2800 - 10, "0,00", "0", "28 000", "1", ""},
        {"conversion with rate 0", inputs(1000, false, 0, "CDF", 0, "USD", 5), false, -1000, "-1 000", "N/D", "", "",
         kInvalidRate},
        {"same currency with rate 0", inputs(1000, false, 0, "CDF", 0, "CDF", 1500), true, 500, "500", "N/D", "", "", ""},
        {"received not a number", inputs(1000, false, 0, "CDF", 2800, "CDF", std::nan("")), false, std::nan(""), "—",
         "N/D", "", "", "Montant reçu invalide ❌"},
        {"received infinite", inputs(1000, false, 0, "CDF", 2800, "CDF", inf), false, inf, "—", "N/D", "", "",
         "Montant reçu invalide ❌"},
        {"dollars that overflow once converted", inputs(1000, false, 0, "CDF", 2800, "USD", 1e306), false, inf, "—", "N/D",
         "0,36", "", "Montant reçu trop élevé ❌"},
        {"dollars beyond what a till takes", inputs(1000, false, 0, "CDF", 2800, "USD", 1e12), false, 2.8e15 - 1000, "—",
         "N/D", "0,36", "", "Montant reçu trop élevé ❌"},
        {"a total beyond what a till takes", inputs(1e300, false, 0, "CDF", 2800, "CDF", 5000), false, 5000 - 1e300, "—",
         "N/D", "", "", "Total trop élevé ❌"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TillMoney& m = c.money;
        EXPECT_EQ(m.isEnough(), c.enough);
        // NaN equals nothing, so it is checked with isnan. Infinity is compared exactly because
        // EXPECT_NEAR subtracts two infinities, which gives NaN and fails.
        if (std::isnan(c.storedChange))
            EXPECT_TRUE(std::isnan(m.change()));
        else if (std::isinf(c.storedChange))
            EXPECT_EQ(m.change(), c.storedChange);
        else // exact to the millionth of a cent or franc
            EXPECT_NEAR(m.change(), c.storedChange, 1e-8);
        EXPECT_EQ(m.changeForReceipt(), QString::fromUtf8(c.change));
        EXPECT_EQ(m.changeOtherCurrencyForReceipt(), QString::fromUtf8(c.equivalent));
        // Due is read only when the currencies differ, so same-currency cases expect an empty
        // string. It rounds up to the cent: 11600 FC at 2800 is 4.1428... USD and shows 4,15, and
        // 4230 FC shows 1,52.
        EXPECT_EQ(m.usesCurrencyConversion() ? m.amountDueInPaymentCurrency() : QString(), QString::fromUtf8(c.due));
        // Missing is the gap between due and received: 1,52 due with 1,51 paid leaves 0,01, and
        // 27999 FC against 28000 FC leaves 1.
        EXPECT_EQ(m.missingInPaymentCurrency(), QString::fromUtf8(c.missing));
        EXPECT_EQ(m.paymentError(), QString::fromUtf8(c.error));
    }
}

TEST(TillMoneyTest, WorkedFiguresOfBothCurrencies)
{
    // Francs with VAT 16 %, 5 dollars at 2 800: the record keeps the change in dollars uncut.
    const TillMoney francs = inputs(10000, true, 16, "CDF", 2800, "USD", 5);
    EXPECT_EQ(francs.tvaAmount(), 1600);
    EXPECT_EQ(francs.finalSaleTotal(), 11600);
    EXPECT_EQ(francs.receivedInMainCurrency(), 14000);
    // Compared exactly. 2400 FC at 2800 is 0.857... USD, kept uncut here, while
    // changeInOtherCurrency cuts the same change to 0,85.
    EXPECT_EQ(francs.changeInPaymentCurrency(), 2400.0 / 2800);
    EXPECT_EQ(francs.changeInOtherCurrency(), 0.85);
    // VAT off keeps the total whatever the stored rate.
    EXPECT_EQ(inputs(10000, false, 16, "CDF", 2800, "CDF", 0).finalSaleTotal(), 10000);
    // Dollars paid 30 000 FC: 2 000 FC back, up to a millionth of a cent at 2 800; 0,71 $ cut, then
    // converted.
    const TillMoney dollars = inputs(10, false, 0, "USD", 2800, "CDF", 30000);
    EXPECT_NEAR(dollars.changeInPaymentCurrency(), 2000, 1e-4);
    // 0.714... USD of change is cut to 0.71 first, and 0.71 × 2800 gives 1988 FC rather than 2000.
    EXPECT_EQ(dollars.changeInOtherCurrency(), 1988);
    // What "monnaie" stores is the decimal change itself, not its binary neighbour.
    EXPECT_EQ(inputs(8.90, false, 0, "USD", 2800, "USD", 10).change(), 1.1);
    // The binary sum of the three prices differs from 16.15 by noise, yet change() must be exactly
    // 0.0. The table also needs this for isEnough() to hold.
    EXPECT_EQ(inputs(0.0 + 5.67 + 3.54 + 6.94, false, 0, "USD", 2800, "USD", 16.15).change(), 0.0);
    // Due in the payment currency: handing over exactly that is enough.
    TillMoney due = inputs(4230, false, 0, "CDF", 2800, "USD", 1.52);
    EXPECT_TRUE(due.isEnough());
    // 1.52 × 2800 is 4256 FC, above the 4230 total. By contrast, 1,51 (4228 FC) falls 2 FC short
    // in the table.
    EXPECT_EQ(due.amountDueInPaymentCurrency(), "1,52");
}

TEST(TillMoneyTest, LabelsAndConversionFollowTheCurrencies)
{
    // Only the currency codes matter here. CDF shows as FC, USD keeps its code, and the other
    // currency is whichever one is not main.
    const TillMoney francs = inputs(0, false, 0, "CDF", 2800, "USD", 0);
    EXPECT_EQ(francs.currencyLabel(), "FC");
    EXPECT_EQ(francs.paymentCurrencyLabel(), "USD");
    EXPECT_EQ(francs.otherCurrencyCode(), "USD");
    EXPECT_TRUE(francs.usesCurrencyConversion());
    const TillMoney dollars = inputs(0, false, 0, "USD", 2800, "CDF", 0);
    EXPECT_EQ(dollars.currencyLabel(), "USD");
    EXPECT_EQ(dollars.paymentCurrencyLabel(), "FC");
    EXPECT_EQ(dollars.otherCurrencyCode(), "CDF");
}

TEST(TillMoneyTest, RateValidity)
{
    // Zero, negative, infinite and NaN rates are each rejected. A small positive rate such as
    // 0.0001 is accepted.
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(TillMoney::isValidRate(rate)) << rate;
    EXPECT_TRUE(TillMoney::isValidRate(0.0001));
}

TEST(TillMoneyTest, ReceivedAmountTakesCommaOrPoint)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Either decimal separator is read, outer spaces are ignored and exponents are read. Empty
    // text, letters and two commas give 0, and 400 nines overflow to infinity.
    const std::pair<QString, double> cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"1,2,3", 0}, {"-3", -3}, {"1e3", 1000},
        {"inf", inf}, {QString(400, QLatin1Char('9')), inf}, // read as no money, which the payment refuses
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(TillMoney::parseReceivedAmount(text), amount) << text.left(12).toStdString();
    EXPECT_TRUE(std::isnan(TillMoney::parseReceivedAmount("nan")));
}

TEST(TillMoneyTest, VatRateTextKeepsItsDecimals)
{
    TillMoney money;
    // The rate is written with a decimal comma and only the decimals it has, so 16.0 gives 16 and
    // 16.25 gives 16,25.
    for (const auto& [rate, text] : {std::pair{16.0, "16"}, {16.5, "16,5"}, {16.25, "16,25"}, {0.0, "0"}, {100.0, "100"}}) {
        money.tvaRate = rate;
        EXPECT_EQ(money.vatRateText(), text);
    }
}

TEST(SaleChangeTest, ReceiptAndDuplicateCutTheChangeTheSameWay)
{
    // The receipt text cuts rather than rounds. Dollars keep two decimals (3.4599999 gives 3,45)
    // and francs keep none (1499.9 gives 1 499). Binary noise just under a round figure, such as
    // 2999.9999999999995, still shows 3 000.
    const struct {
        const char* currency;
        double amount;
        const char* text;
    } change[] = {
        {"USD", 0.6, "0,60"},        {"USD", 1.0999999999999996, "1,10"}, {"USD", 3.4599999, "3,45"},
        {"USD", 0, "0,00"},          {"USD", -1, "-1,00"},                {"USD", 1234.5, "1 234,50"},
        {"CDF", 1499.9, "1 499"},    {"CDF", 2999.9999999999995, "3 000"}, {"CDF", 12345, "12 345"},
    };
    for (const auto& c : change)
        EXPECT_EQ(sale_change::mainText(c.currency, c.amount), c.text) << c.currency << " " << c.amount;

    // The change in the main currency is cut before converting. With francs main, 2250 / 2850 =
    // 0.789 shows 0,78. With dollars main, 1.999 is cut to 1.99, and 1.99 × 2850 = 5671.5 shows 5
    // 671. A zero, negative or NaN rate gives N/D.
    const struct {
        const char* main;
        double change;
        double rate;
        const char* text;
    } other[] = {
        {"CDF", 1500, 2500, "0,60"}, // 0.6 dollar is sixty cents, not fifty-nine
        {"CDF", 2250, 2850, "0,78"},  {"CDF", 1500, 0, "N/D"},       {"CDF", 1500, -1, "N/D"}, {"CDF", 1500, std::nan(""), "N/D"},
        {"CDF", 0, 2500, "0,00"},     {"USD", 2.5, 2850, "7 125"},   {"USD", 1.999, 2850, "5 671"},
        {"USD", 1.0999999999999996, 2800, "3 080"},
    };
    for (const auto& c : other)
        EXPECT_EQ(sale_change::otherText(c.main, c.change, c.rate), c.text) << c.main << " " << c.change << " " << c.rate;
}

TEST(FormattersTest, FormatNumberRoundsAndGroupsByThree)
{
    // Halves round away from zero (2.5 gives 3, -2.5 gives -3). Digits are grouped by three with a
    // space, a value rounding to zero loses its minus, and NaN shows a dash.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {999.5, "1 000"},  {1234567, "1 234 567"}, {-1234.4, "-1 234"}, {-0.4, "0"},
        {2.5, "3"},       {-2.5, "-3"},      {100, "100"},           {12345, "12 345"},   {2.5e15, "2 500 000 000 000 000"},
        {std::nan(""), "—"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Formatters::formatNumber(amount), QString::fromUtf8(text)) << amount;
    EXPECT_EQ(Formatters::formatNumber(0.0 + 1.1 + 1.4), "3"); // 2.5 less binary noise is still halfway
    EXPECT_EQ(Formatters::formatNumber(qint64{-1234567}), "-1 234 567");
    EXPECT_EQ(Formatters::formatNumber(std::numeric_limits<qint64>::min()), "-9 223 372 036 854 775 808");
}

TEST(FormattersTest, ScreenMoneyIsOneFormat)
{
    // Francs are whole with FC, and dollars have two decimals with USD, whatever the case of the
    // code passed: usd still prints USD.
    const struct {
        double amount;
        const char* currency;
        const char* text;
    } cases[] = {
        {42750, "CDF", "42 750 FC"},   {42749.5, "CDF", "42 750 FC"}, {-1234.5, "CDF", "-1 235 FC"},
        {-0.4, "CDF", "0 FC"},         {1234.5, "USD", "1 234,50 USD"}, {1.005, "USD", "1,01 USD"},
        {-0.004, "usd", "0,00 USD"},   {std::nan(""), "CDF", "— FC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Formatters::money(c.amount, c.currency), QString::fromUtf8(c.text)) << c.amount;
    // The third argument adds a plus sign only when the amount rounds to a nonzero cent: 0.005
    // gives +0,01, while 0.004 stays unsigned.
    EXPECT_EQ(Formatters::money(0.005, "USD", true), "+0,01 USD");
    EXPECT_EQ(Formatters::money(0.004, "USD", true), "0,00 USD");
}

TEST(TillCartTest, LinesGrowShrinkAndAddUpInOrder)
{
    ProductModel cola;
    cola.id = 1;
    cola.nom = "Coca";
    cola.prixVente = 1500;
    // This copy of cola differs only in id and price, and it gets its own line.
    ProductModel bread = cola;
    bread.id = 2;
    bread.prixVente = 0.1;

    TillCart cart;
    // Three adds of one product make a single line of quantity 3, and lines keep their first-added
    // order. The total is 1500 × 3 + 0.1, summed in the same order.
    for (int i = 0; i < 3; ++i)
        cart.add(cola);
    cart.add(bread);
    ASSERT_EQ(cart.lineCount(), 2);
    EXPECT_EQ(cart.lines()[0].quantity, 3);
    EXPECT_EQ(cart.quantityOf(1), 3);
    EXPECT_EQ(cart.quantityOf(99), 0);
    EXPECT_EQ(cart.total(), 0.0 + 1500 * 3 + 0.1 * 1);

    // setUnitPrice replaces the price of the line at that index, so after one decrease the line
    // totals 2 × 1000 = 2000.
    cart.setUnitPrice(0, 1000);
    cart.decrease(0);
    EXPECT_EQ(cart.lines()[0].quantity, 2);
    EXPECT_EQ(cart.lines()[0].lineTotal(), 2000);
    cart.decrease(1); // quantity 1: the line goes
    cart.increase(7); // a line that no longer exists: nothing
    // A negative index leaves the cart unchanged, as the single remaining line confirms.
    cart.remove(-1);
    ASSERT_EQ(cart.lineCount(), 1);
    cart.remove(0);
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_EQ(cart.total(), 0.0);
}
