// The till's money rules: the worked examples of the cart, VAT, both currencies and the change texts,
// the number format, and the cart operations.

#include "formatters.h"
#include "pos/till_cart.h"
#include "pos/till_money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct MoneyCase {
    const char* name;
    TillMoney money;
    double tvaAmount;
    double finalSaleTotal;
    double receivedInMain;
    double change;
    double changeInPayment;
    double changeInOther;
    const char* changeForReceipt;
    const char* changeOtherForReceipt;
    const char* error; // "" when the sale may go on
};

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

const char* kInvalidRate = "Taux de change invalide. Vérifiez les paramètres de devise.";

} // namespace

TEST(TillMoneyTest, WorkedExamples)
{
    const MoneyCase cases[] = {
        {"francs, VAT 16 %, exact payment", inputs(10000, true, 16, "CDF", 2800, "CDF", 11600),
         1600, 11600, 11600, 0, 0, 0, "0", "0,00", ""},
        {"VAT off keeps the total whatever the stored rate", inputs(10000, false, 16, "CDF", 2800, "CDF", 12000),
         0, 10000, 12000, 2000, 2000, 0.71, "2 000", "0,71", ""},
        {"main francs, paid 5 dollars at 2800", inputs(10000, true, 16, "CDF", 2800, "USD", 5),
         1600, 11600, 14000, 2400, 2400.0 / 2800, 0.85, "2 400", "0,85", ""},
        {"main dollars, paid 30 000 francs at 2800", inputs(10, false, 0, "USD", 2800, "CDF", 30000),
         0, 10, 30000.0 / 2800, 30000.0 / 2800 - 10, (30000.0 / 2800 - 10) * 2800, 0.71 * 2800, "0,71", "1 988", ""},
        {"conversion with rate 0", inputs(1000, false, 0, "CDF", 0, "USD", 5), 0, 1000, 0, -1000, 0, 0, "-1 000",
         "0,00", kInvalidRate},
        {"same currency with rate 0", inputs(1000, false, 0, "CDF", 0, "CDF", 1500), 0, 1000, 1500, 500, 500, 0,
         "500", "0,00", ""},
        {"dollar change truncated to cents", inputs(10, false, 0, "USD", 2800, "USD", 13.456), 0, 10, 13.456,
         13.456 - 10, 13.456 - 10, 3.45 * 2800, "3,45", "9 660", ""},
        {"too little in dollars", inputs(10, false, 0, "USD", 2800, "USD", 9), 0, 10, 9, -1, -1, -2800, "-1,00",
         "-2 800", ""},
        {"franc change truncated, not rounded", inputs(500.1, false, 0, "CDF", 2800, "CDF", 2000), 0, 500.1, 2000,
         2000 - 500.1, 2000 - 500.1, 0.53, "1 499", "0,53", ""},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TillMoney& m = c.money;
        EXPECT_EQ(m.tvaAmount(), c.tvaAmount);
        EXPECT_EQ(m.finalSaleTotal(), c.finalSaleTotal);
        EXPECT_EQ(m.receivedInMainCurrency(), c.receivedInMain);
        EXPECT_EQ(m.change(), c.change);
        EXPECT_EQ(m.changeInPaymentCurrency(), c.changeInPayment);
        EXPECT_EQ(m.changeInOtherCurrency(), c.changeInOther);
        EXPECT_EQ(m.changeForReceipt(), QString::fromUtf8(c.changeForReceipt));
        EXPECT_EQ(m.changeOtherCurrencyForReceipt(), QString::fromUtf8(c.changeOtherForReceipt));
        EXPECT_EQ(m.paymentCurrencyError(), QString::fromUtf8(c.error));
    }
}

TEST(TillMoneyTest, ChangeBackInFrancsIsAboutTwoThousand)
{
    // 30 000 FC for 10 USD at 2 800: the franc change is 2 000 up to binary rounding, not truncated.
    EXPECT_NEAR(inputs(10, false, 0, "USD", 2800, "CDF", 30000).changeInPaymentCurrency(), 2000, 1e-9);
}

TEST(TillMoneyTest, LabelsAndConversionFollowTheCurrencies)
{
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
    for (double rate : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_FALSE(TillMoney::isValidRate(rate)) << rate;
    EXPECT_TRUE(TillMoney::isValidRate(0.0001));
}

TEST(TillMoneyTest, ReceivedAmountTakesCommaOrPoint)
{
    const std::pair<const char*, double> cases[] = {
        {"12,5", 12.5}, {"12.5", 12.5}, {" 7 ", 7}, {"", 0}, {"abc", 0}, {"1,2,3", 0}, {"inf", 0}, {"nan", 0},
        {"-3", -3}, {"1e3", 1000},
    };
    for (const auto& [text, amount] : cases)
        EXPECT_EQ(TillMoney::parseReceivedAmount(QString::fromLatin1(text)), amount) << text;
}

TEST(TillMoneyTest, VatRateTextIsRoundedToAWholeNumber)
{
    TillMoney money;
    for (const auto& [rate, text] : {std::pair{16.0, "16"}, {16.4, "16"}, {16.5, "17"}, {0.0, "0"}}) {
        money.tvaRate = rate;
        EXPECT_EQ(money.vatRateText(), text);
    }
}

TEST(FormattersTest, FormatNumberRoundsAndGroupsByThree)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {999.5, "1 000"},  {1234567, "1 234 567"}, {-1234.4, "-1 234"}, {-0.4, "0"},
        {2.5, "3"},       {-2.5, "-3"},      {100, "100"},           {12345, "12 345"},   {2.5e15, "2 500 000 000 000 000"},
        {std::nan(""), "—"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(Formatters::formatNumber(amount), QString::fromUtf8(text)) << amount;
    EXPECT_EQ(Formatters::formatNumber(qint64{-1234567}), "-1 234 567");
    EXPECT_EQ(Formatters::formatNumber(std::numeric_limits<qint64>::min()), "-9 223 372 036 854 775 808");
}

TEST(TillCartTest, LinesGrowShrinkAndAddUpInOrder)
{
    ProductModel cola;
    cola.id = 1;
    cola.nom = "Coca";
    cola.prixVente = 1500;
    ProductModel bread = cola;
    bread.id = 2;
    bread.prixVente = 0.1;

    TillCart cart;
    for (int i = 0; i < 3; ++i)
        cart.add(cola);
    cart.add(bread);
    ASSERT_EQ(cart.lineCount(), 2);
    EXPECT_EQ(cart.lines()[0].quantity, 3);
    EXPECT_EQ(cart.quantityOf(1), 3);
    EXPECT_EQ(cart.quantityOf(99), 0);
    EXPECT_EQ(cart.total(), 0.0 + 1500 * 3 + 0.1 * 1);

    cart.setUnitPrice(0, 1000);
    cart.decrease(0);
    EXPECT_EQ(cart.lines()[0].quantity, 2);
    EXPECT_EQ(cart.lines()[0].lineTotal(), 2000);
    cart.decrease(1); // quantity 1: the line goes
    cart.increase(7); // a line that no longer exists: nothing
    cart.remove(-1);
    ASSERT_EQ(cart.lineCount(), 1);
    cart.remove(0);
    EXPECT_TRUE(cart.isEmpty());
    EXPECT_EQ(cart.total(), 0.0);
}
