// Paying at the till, through its state with a real store, the fake printers, recorded message bars
// and scripted dialogs: refusals, recording, printing, the retry, one sale per tap, activities and
// cashiers.

#include "till_fixture.h"

#include "models/company_identity.h"
#include "pages/reports/report_page_state.h"
#include "pages/settings/printer_settings_page_state.h"
#include "services/printer/ticket_builder.h"
#include "services/printer_service.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// These tests pay through the till state built by PayingTill and read the results from the ventes
// and vente_items tables, the fake printer's jobs, the recorded message bars and the scripted
// information dialogs. Each test builds a fresh PayingTill, so the settings, products and tables
// start the same every time. Most tests follow the same order: setPrinter, fill the cart, then
// pay. Where a printer must fail or hold, AttemptRecordingPrinter replaces the platform's raw
// printing. kRecordFailed is the bar text expected whenever the sale cannot be written.
const QString kRecordFailed = QStringLiteral("Erreur enregistrement de la vente ❌");

// Fixture for a till ready to take payment. It stores the currency settings, the VAT preferences,
// the company details and two products, Coca at 1500 and Pain at 700, and calls open() last so the
// till it opens starts from them.
struct PayingTill : TillFixture {
    explicit PayingTill(const QString& mainCurrency = QStringLiteral("CDF"), bool vat = false)
    {
        // 2800 is the exchange rate used in every conversion below; for example, 2 USD becomes
        // 5600 in the main currency.
        DBHelper::instance().saveCurrencySettings(mainCurrency, std::nullopt, kUserId, 2800);
        platform.preferences().setBool("tva_enabled", vat);
        // The rate is stored even when VAT is off, so a test can check that a disabled VAT ignores
        // it.
        platform.preferences().setDouble("tva_rate", 16);
        platform.preferences().setString("company_name", "Snack Le Baobab");
        platform.preferences().setString("phone", "+243 81 000 0000");
        DBHelper::instance().insertProducts({tillProduct(1, "Coca", "Boissons", 1500), tillProduct(2, "Pain", {}, 700)});
        open();
    }
    // Builds two cart lines, Coca x2 and Pain x1, for a total of 2 x 1500 + 700 = 3700, then types
    // the received amount. An empty string leaves nothing received.
    void fill(const char* received)
    {
        const std::vector<ProductModel>& products = state->allProducts();
        state->addToCart(products[0]);
        state->addToCart(products[0]);
        state->addToCart(products[1]);
        state->setReceivedText(QString::fromLatin1(received));
    }
    // Waits for the whole printSale task, including recording and the first print attempt, before
    // a test makes its checks.
    void pay() { awaitTask(state->printSale()); }
    SqlRows sales() { return DBHelper::instance().database().query("SELECT * FROM ventes"); }
    // Ordered by id so that lines[0] is the first cart line, Coca.
    SqlRows lines() { return DBHelper::instance().database().query("SELECT * FROM vente_items ORDER BY id"); }
    const SnackBarRequest& lastBar() { return ui.messages.shown.back(); }
};

// A printer that keeps every job it was handed, fails the ones it is told to, and can hold each job
// until the test lets it go, like a slow printer. Called on the till's printer thread.
class AttemptRecordingPrinter final : public RawPrinting {
public:
    QStringList listPrinters() override { return {QStringLiteral("POS-58")}; }
    // Stores the bytes under the mutex before any wait, so a held job already counts in
    // attempts(). The wait on the gate happens without the lock, so the test thread can read
    // attempts() or call failNext meanwhile.
    std::optional<QString> printRaw(const QString&, const QByteArray& bytes) override
    {
        {
            const QMutexLocker lock(&mutex_);
            attempts_.push_back(bytes);
        }
        // The semaphore starts at zero, and held_ stays true after a release, so each release lets
        // exactly one job through. A job that is never released gives up after 60 s with an error.
        if (held_ && !gate_.tryAcquire(1, 60000))
            return QStringLiteral("Held by the test and never released");
        const QMutexLocker lock(&mutex_);
        // Each failure that failNext arms is used up by one job, and the next job after that
        // succeeds.
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            return QStringLiteral("Printer is offline");
        }
        return std::nullopt;
    }
    // Returns a copy under the lock, because the printer thread may still be appending.
    std::vector<QByteArray> attempts()
    {
        const QMutexLocker lock(&mutex_);
        return attempts_;
    }
    // Replaces the number of remaining failures rather than adding to it.
    void failNext(int count)
    {
        const QMutexLocker lock(&mutex_);
        failuresLeft_ = count;
    }
    void hold() { held_ = true; }
    void release() { gate_.release(); }

private:
    QMutex mutex_;
    QSemaphore gate_;
    // Atomic because hold() runs on the test thread while printRaw reads the flag on the printer
    // thread.
    std::atomic<bool> held_{false};
    std::vector<QByteArray> attempts_;
    int failuresLeft_ = 0;
};

} // namespace

TEST(TillPaymentTest, RefusalsShowTheErrorDialogAndChangeNothing)
{
    // One payment that must be refused. firstPrice overrides Coca's price, and its default of 1500
    // leaves that price unchanged.
    struct Refusal {
        const char* name;
        bool fillCart;
        const char* paymentCurrency;
        QString received;
        bool noRate;
        const char* message;
        double firstPrice = 1500;
    };
    // Worked amounts: 3699 is one below the 3700 total. "1,3" dollars gives 3640 if read as 1.3,
    // or 2800 if read as 1, and both fall short of 3700. 1e306 dollars times 2800 is 2.8e309,
    // which is above the largest double.
    const Refusal refusals[] = {
        {"empty cart", false, "CDF", "5000", false, "Panier vide"},
        {"conversion without a valid rate", true, "USD", "5", true,
         "Taux de change invalide. Vérifiez les paramètres de devise."},
        {"too little received", true, "CDF", "3699", false, "Montant reçu insuffisant ❌"},
        {"too little in dollars", true, "USD", "1,3", false, "Montant reçu insuffisant ❌"},
        {"a negative price, which would hand money out", true, "CDF", "5000", false,
         "Prix négatif pour « Coca » : corrigez le prix avant de payer.", -5000},
        {"a received amount too long for a number", true, "CDF", QString(400, QLatin1Char('9')), false,
         "Montant reçu invalide ❌"},
        {"dollars that overflow once converted", true, "USD", QStringLiteral("1") + QString(306, QLatin1Char('0')), false,
         "Montant reçu trop élevé ❌"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        // Each case gets its own till. setPrinter rules out a missing printer, so that refusal is
        // not what the case tests.
        PayingTill till;
        till.setPrinter();
        // Deleting the currency settings and reopening makes the till start with no rate at all.
        if (r.noRate)
            DBHelper::instance().database().execute("DELETE FROM parametres_devise");
        if (r.noRate)
            till.open();
        if (r.fillCart) {
            // Fills with nothing received, adjusts the first price, and only then types the case's
            // amount.
            till.fill("");
            till.state->setUnitPrice(0, r.firstPrice);
            till.state->setReceivedText(r.received);
        }
        // Set for every case, including the empty cart, after the cart is built.
        till.state->setPaymentCurrency(r.paymentCurrency);
        const int linesBefore = till.state->cart().lineCount();
        till.pay();
        ASSERT_EQ(till.ui.dialogs.informations.size(), 1u);
        // Each dialog is recorded as its title and its message joined by a bar.
        EXPECT_EQ(till.ui.dialogs.informations[0], QStringLiteral("Paiement impossible|") + QString::fromUtf8(r.message));
        EXPECT_TRUE(till.sales().empty());
        EXPECT_TRUE(till.platform.rawPrinting().jobs.empty());
        // A refusal keeps the cart exactly as it was.
        EXPECT_EQ(till.state->cart().lineCount(), linesBefore);
        EXPECT_FALSE(till.state->isProcessing());
    }
}

TEST(TillPaymentTest, WithoutAPrinterNothingIsRecordedAndTheCartStays)
{
    // No setPrinter here, so the payment stops before recording. The cart and the typed amount
    // stay, and the cashier can pay again once a printer is set.
    PayingTill till;
    till.fill("5000");
    till.pay();
    EXPECT_EQ(till.ui.messages.lastText(), "Imprimante non configurée");
    EXPECT_TRUE(till.sales().empty());
    EXPECT_EQ(till.state->cart().lineCount(), 2);
    EXPECT_EQ(till.state->receivedText(), "5000");
}

TEST(TillPaymentTest, RecordsTheSaleWithItsLinesThenPrintsTheReceipt)
{
    PayingTill till(QStringLiteral("CDF"), /*vat=*/true);
    till.setPrinter();
    // The cashier id is stored as text in the preferences and read back as an integer in the sale
    // row.
    till.platform.preferences().setString("active_caissier_id", "7");
    till.platform.preferences().setString("active_caissier_nom", "Awa");
    till.fill("2");
    till.state->setPaymentCurrency("USD");
    // Checked below as reset to "cash" once the sale succeeds.
    till.state->setPaymentMode("electronique");
    till.pay();

    const SqlRows sales = till.sales();
    ASSERT_EQ(sales.size(), 1u);
    const SqlRow& sale = sales[0];
    const QString id = *sale["id"].text();
    // 36 characters is the length of a hyphenated UUID in text form; its first 8 characters make
    // the ticket number.
    EXPECT_EQ(id.size(), 36);
    // The manual activity mode is not set here, so the sale belongs to no activity.
    EXPECT_TRUE(sale["activity_id"].isNull());
    EXPECT_EQ(sale["user_id"], SqlValue(1));
    EXPECT_EQ(sale["caissier_id"], SqlValue(7));
    EXPECT_EQ(sale["caissier_nom"], SqlValue("Awa"));
    // 2 x 1500 + 700 = 3700, VAT 16 % = 592, owed 4292; 2 USD at 2800 = 5600 FC.
    EXPECT_EQ(sale["total"], SqlValue(3700.0));
    EXPECT_EQ(sale["tva_enabled"], SqlValue(1));
    EXPECT_EQ(sale["tva_rate"], SqlValue(16.0));
    EXPECT_EQ(sale["tva_amount"], SqlValue(3700 * (16.0 / 100)));
    EXPECT_EQ(sale["total_ttc"], SqlValue(3700 + 3700 * (16.0 / 100)));
    // The typed amount stays in the payment currency, while montant_recu and
    // montant_recu_principal hold it converted at 2800.
    EXPECT_EQ(sale["montant_recu_saisi"], SqlValue(2.0));
    EXPECT_EQ(sale["montant_recu"], SqlValue(5600.0));
    EXPECT_EQ(sale["montant_recu_principal"], SqlValue(5600.0));
    EXPECT_EQ(sale["monnaie"], SqlValue(1308.0));
    // 1308 / 2800 is about 0.467 dollars; the receipt and the bar show it truncated to 0,46.
    EXPECT_EQ(sale["monnaie_devise"], SqlValue(1308.0 / 2800));
    EXPECT_EQ(sale["taux_change_applique"], SqlValue(2800.0));
    EXPECT_EQ(sale["devise_principale_vente"], SqlValue("CDF"));
    EXPECT_EQ(sale["devise_paiement"], SqlValue("USD"));
    EXPECT_EQ(sale["mode_paiement"], SqlValue("electronique"));
    EXPECT_EQ(sale["date_vente"], SqlValue("2025-03-05T09:07:03.120"));
    // Unsynced at first, which is why unsyncedCount below reads 1 after this one sale.
    EXPECT_EQ(sale["synced"], SqlValue(0));
    EXPECT_EQ(sale["status"], SqlValue("completed"));

    const SqlRows lines = till.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["vente_id"], SqlValue(id));
    EXPECT_EQ(lines[0]["product_id"], SqlValue(1));
    EXPECT_EQ(lines[0]["nom_produit"], SqlValue("Coca"));
    EXPECT_EQ(lines[0]["prix"], SqlValue(1500.0));
    EXPECT_EQ(lines[0]["quantite"], SqlValue(2));
    EXPECT_EQ(lines[0]["subtotal"], SqlValue(3000.0));
    EXPECT_EQ(lines[1]["nom_produit"], SqlValue("Pain"));

    ASSERT_EQ(till.platform.rawPrinting().jobs.size(), 1u);
    const QByteArray ticket = till.platform.rawPrinting().jobs[0].second;
    // The ticket number is "TKT-" followed by the first 8 characters of the sale id in upper case.
    EXPECT_TRUE(ticket.contains("TICKET No: TKT-" + id.left(8).toUpper().toLatin1()));
    EXPECT_TRUE(ticket.contains("COCA           X2       3 000 FC")); // the 58 mm item row
    EXPECT_TRUE(ticket.contains("MONTANT RECU :"));
    EXPECT_TRUE(ticket.contains("2 $"));
    EXPECT_TRUE(ticket.contains("1 308 FC")); // change: 5600 - 4292
    EXPECT_TRUE(ticket.contains("0,46 $"));   // its equivalent, truncated to cents
    // Amounts use a space as the thousands separator, as in "1 308 FC".
    EXPECT_EQ(till.lastBar().text, "Paiement effectué ✔ Monnaie à rendre : 1 308 FC");

    // After a successful sale the cart, the typed amount and the payment mode are reset for the
    // next customer.
    EXPECT_TRUE(till.state->cart().isEmpty());
    EXPECT_EQ(till.state->receivedText(), "");
    EXPECT_EQ(till.state->receivedAmount(), 0);
    EXPECT_EQ(till.state->paymentMode(), "cash");
    EXPECT_FALSE(till.state->isProcessing());
    EXPECT_EQ(till.state->unsyncedCount(), 1);

    // The change stays in sight until the next cart action, and the next customer pays in francs: a
    // 5 000 note typed now is 5 000 FC, not 5 000 dollars.
    ASSERT_TRUE(till.state->lastSaleChange());
    EXPECT_EQ(till.state->lastSaleChange()->change, "1 308 FC");
    // The equivalent is labelled with the currency code here, while the receipt uses the "$" sign.
    EXPECT_EQ(till.state->lastSaleChange()->equivalent, "0,46 USD");
    EXPECT_EQ(till.state->paymentCurrency(), "CDF");
    // Any cart action clears the change shown from the previous sale.
    till.state->addToCart(till.state->allProducts()[1]);
    EXPECT_FALSE(till.state->lastSaleChange());
    till.state->setReceivedText("5000");
    EXPECT_EQ(till.state->money().receivedInMainCurrency(), 5000);
}

TEST(TillPaymentTest, PaidInTheMainCurrencyExactlyWithoutVat)
{
    // 3700 received against a 3700 total gives zero change. With the payment in the main currency,
    // no rate applies, so taux_change_applique is stored as 0.
    PayingTill till;
    till.setPrinter();
    till.fill("3700");
    till.pay();
    const SqlRow sale = till.sales().at(0);
    EXPECT_EQ(sale["monnaie"], SqlValue(0.0));
    EXPECT_EQ(sale["monnaie_devise"], SqlValue(0.0));
    EXPECT_EQ(sale["taux_change_applique"], SqlValue(0.0));
    EXPECT_EQ(sale["tva_enabled"], SqlValue(0));
    EXPECT_EQ(sale["tva_rate"], SqlValue(0.0)); // the stored 16 % plays no part
    EXPECT_EQ(sale["tva_amount"], SqlValue(0.0));
    EXPECT_EQ(sale["total_ttc"], sale["total"]);
    // With no active cashier in the preferences, both cashier columns stay NULL.
    EXPECT_TRUE(sale["caissier_id"].isNull());
    EXPECT_TRUE(sale["caissier_nom"].isNull());
}

TEST(TillPaymentTest, AFailedPrintKeepsTheSaleAndTheRetryPrintsTheSameTicket)
{
    PayingTill till;
    till.setPrinter();
    AttemptRecordingPrinter printer;
    // Only the first job fails, so the first retry succeeds.
    printer.failNext(1);
    // Swapped in after setPrinter, so the till sends its jobs to this recording printer.
    till.platform.modify([&](PlatformServices& services) { services.rawPrinting = &printer; });
    till.fill("5000");
    till.pay();

    ASSERT_EQ(till.sales().size(), 1u);
    EXPECT_TRUE(till.state->cart().isEmpty());
    // A copy of the bar, so its retry action can still be called after later bars replace it.
    const SnackBarRequest bar = till.lastBar();
    EXPECT_EQ(bar.text, "Vente enregistrée ✔ mais erreur d'impression ❌");
    // The bar stays until dismissed and carries the retry action, because the sale is already
    // recorded and only the receipt is missing.
    EXPECT_TRUE(bar.untilDismissed);
    EXPECT_EQ(bar.actionLabel, "Réessayer");
    ASSERT_TRUE(bar.action);
    EXPECT_FALSE(till.state->isProcessing());

    // The retry runs in the background, so the test polls for the second attempt.
    bar.action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.attempts().size() == 2; }, 5000));
    // The retry sends the same bytes as the first attempt, not a new ticket.
    EXPECT_EQ(printer.attempts()[1], printer.attempts()[0]);
    const QString id = *till.sales()[0]["id"].text();
    EXPECT_TRUE(printer.attempts()[1].contains("TKT-" + id.left(8).toUpper().toLatin1()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.lastBar().text == "Ticket imprimé ✔"; }, 5000));

    printer.failNext(1);
    // The same action works again. A failed retry shows a bar with no action and records no second
    // sale.
    bar.action();
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.lastBar().text == "Impression impossible ❌"; }, 5000));
    EXPECT_TRUE(till.lastBar().actionLabel.isEmpty());
    EXPECT_EQ(till.sales().size(), 1u);
}

TEST(TillPaymentTest, ADoubleTapRecordsOneSale)
{
    PayingTill till;
    till.setPrinter();
    AttemptRecordingPrinter printer;
    // The gate is shut, so the first payment's print job blocks inside printRaw until release().
    printer.hold(); // the first payment cannot end before the taps below
    till.platform.modify([&](PlatformServices& services) { services.rawPrinting = &printer; });
    till.fill("5000");
    // Started and not awaited, so the next two taps arrive while this payment is still in
    // progress.
    QCoro::Task<void> first = till.state->printSale();
    // Taps again while the first payment makes its ticket, then while the printer holds it: each later
    // tap ends at once, without a dialog.
    QCoro::Task<void> whileMakingTheTicket = till.state->printSale();
    // A tap made while another payment runs returns at once, shows no dialog and writes nothing.
    EXPECT_TRUE(whileMakingTheTicket.isReady());
    // Waits until the first job has reached the printer and is held there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return printer.attempts().size() == 1; }, 30000));
    QCoro::Task<void> whilePrinting = till.state->printSale();
    EXPECT_TRUE(whilePrinting.isReady());
    EXPECT_TRUE(till.state->isProcessing());
    printer.release();
    // Only this release lets the first payment finish; after it, one sale and one print attempt
    // exist.
    awaitTask(std::move(first));

    EXPECT_TRUE(till.ui.dialogs.informations.empty()) << till.ui.dialogs.informations.front().toStdString();
    EXPECT_EQ(till.sales().size(), 1u);
    EXPECT_EQ(printer.attempts().size(), 1u);
    // Change: 5000 - 3700 = 1300.
    EXPECT_EQ(till.lastBar().text, "Paiement effectué ✔ Monnaie à rendre : 1 300 FC");
    EXPECT_FALSE(till.state->isProcessing());
}

TEST(TillPaymentTest, ManualModeFilesEverySaleUnderAnOpenActivity)
{
    PayingTill till;
    till.platform.preferences().setString("mode_activite", "manuel");
    till.setPrinter();
    // Reopened with the manual mode set, so the till opens an activity that the next sale is filed
    // under.
    till.open(); // opens the first activity
    const QString first = *till.state->currentActivityId();
    till.fill("5000");
    till.pay();
    EXPECT_EQ(till.sales().at(0)["activity_id"], SqlValue(first));

    // Closes every activity behind the till's back; the next payment must open a new one rather
    // than file the sale under a closed one.
    DBHelper::instance().database().execute("UPDATE activites SET statut = 'cloturee'");
    till.fill("5000");
    till.pay();
    const SqlRows sales = DBHelper::instance().database().query("SELECT activity_id FROM ventes ORDER BY rowid");
    ASSERT_EQ(sales.size(), 2u);
    const QString second = *sales[1]["activity_id"].text();
    EXPECT_NE(second, first);
    // Exactly one activity is left open, and the till now points at it.
    EXPECT_EQ(till.count("SELECT COUNT(*) FROM activites WHERE statut = 'ouverte'"), 1);
    EXPECT_EQ(*till.state->currentActivityId(), second);
}

TEST(TillPaymentTest, AFailedRecordingWritesNothingAndKeepsTheCart)
{
    struct Failure {
        const char* name;
        // Breaks something after the cart is filled so that recording the sale fails.
        std::function<void(PayingTill&)> cause;
    };
    const Failure failures[] = {
        {"a line cannot be written", [](PayingTill&) { DBHelper::instance().database().execute("DROP TABLE vente_items"); }},
        {"manual mode without a merchant",
         [](PayingTill& till) {
             till.platform.preferences().setString("mode_activite", "manuel");
             // Manual mode with no merchant id means no activity can be opened for the sale.
             till.platform.preferences().remove("user_id");
             // Taken by value before open(), so it stays usable whatever open() does to the
             // state's product list.
             const std::vector<ProductModel> products = till.state->allProducts();
             till.open();
             till.state->addToCart(products[0]);
             till.state->setReceivedText("5000");
         }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        PayingTill till;
        till.setPrinter();
        till.fill("5000");
        f.cause(till);
        // Counted after the cause runs, because the second case rebuilds the cart with a single
        // line.
        const int lines = till.state->cart().lineCount();
        till.pay();
        EXPECT_EQ(till.lastBar().text, kRecordFailed);
        EXPECT_EQ(till.count("SELECT COUNT(*) FROM ventes"), 0);
        EXPECT_EQ(till.state->cart().lineCount(), lines);
        EXPECT_FALSE(till.state->isProcessing());
        // A sale that is not recorded is not printed.
        EXPECT_TRUE(till.platform.rawPrinting().jobs.empty());
    }
}

TEST(TillPaymentTest, PriceDialogTakesAFiniteNumberOnly)
{
    PayingTill till;
    till.fill("");
    // Pain becomes x2, so its line total shows the price times two.
    till.state->increaseQuantity(1); // Pain x2
    // The answers are used one per dialog, in order.
    till.screens.priceAnswers = {QStringLiteral(" 1500 "), QStringLiteral("12,5"), std::nullopt, QStringLiteral("-5000"),
                                 QStringLiteral("0")};
    awaitTask(till.state->editPriceDialog(1));
    // The dialog opens prefilled with the current price. " 1500 " is read with its spaces trimmed,
    // giving 2 x 1500 = 3000.
    EXPECT_EQ(till.screens.priceDialogs.last(), "700");
    EXPECT_EQ(till.state->cart().lines()[1].lineTotal(), 3000);
    awaitTask(till.state->editPriceDialog(1)); // a comma does not read: unchanged
    awaitTask(till.state->editPriceDialog(1)); // cancelled
    EXPECT_EQ(till.state->cart().lines()[1].unitPrice, 1500);
    awaitTask(till.state->editPriceDialog(1)); // a negative price is refused
    EXPECT_EQ(till.state->cart().lines()[1].unitPrice, 1500);
    EXPECT_EQ(till.ui.messages.lastText(), "Prix refusé : un prix ne peut pas être négatif.");
    awaitTask(till.state->editPriceDialog(1));
    // Zero is accepted as a finite, non-negative price.
    EXPECT_EQ(till.state->cart().lines()[1].unitPrice, 0);
}

TEST(TillPaymentTest, LockNeedsAnActiveCashier)
{
    PayingTill till;
    // With no active cashier, the till shows a message and opens no lock screen.
    awaitTask(till.state->lockCashRegister());
    EXPECT_EQ(till.ui.messages.lastText(), "Aucun caissier actif à verrouiller.");
    EXPECT_TRUE(till.screens.locks.isEmpty());
    till.platform.preferences().setString("active_caissier_id", "3");
    till.platform.preferences().setString("active_caissier_nom", "Jean-Baptiste");
    awaitTask(till.state->lockCashRegister());
    // The lock screen receives the user id, the cashier id and the cashier's name, joined by bars.
    EXPECT_EQ(till.screens.locks, QStringList{"1|3|Jean-Baptiste"});
}

// A dollar sale paid with exactly its total, whose names would break their receipt lines: accepted,
// recorded with no change, and its duplicate, rebuilt from the sale as stored, prints the same ticket
// but for its title.
TEST(TillPaymentTest, AnExactDollarPaymentIsAcceptedAndItsDuplicatePrintsTheSameTicket)
{
    // Dollars are the main currency here, so no conversion applies.
    PayingTill till(QStringLiteral("USD"));
    till.setPrinter();
    // The names contain a bar, an accent and a newline, all of which must not break a receipt row.
    DBHelper::instance().insertProducts({tillProduct(3, "Bière", {}, 5.67), tillProduct(4, "Pain | maïs", {}, 3.54),
                                         tillProduct(5, "Savon\nlavande", {}, 6.94)});
    // Reopened so the till loads the three new products.
    till.open();
    for (const ProductModel& product : till.state->allProducts()) {
        // Only the new products go in, so Coca and Pain stay out of the cart.
        if (product.id >= 3)
            till.state->addToCart(product);
    }
    // 5.67 + 3.54 + 6.94 add up to 16.15, exactly the amount typed.
    till.state->setReceivedText("16.15");
    ASSERT_TRUE(till.state->canPay()) << till.state->paymentProblem().toStdString();
    till.pay();

    const SqlRows sales = till.sales();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0]["monnaie"], SqlValue(0.0));
    ASSERT_EQ(till.platform.rawPrinting().jobs.size(), 1u);
    const QByteArray original = till.platform.rawPrinting().jobs[0].second;
    // The bar prints as a slash and the accent is dropped. Item amounts are rounded to whole
    // dollars, so 3.54 shows as 4 and 6.94 as 7.
    EXPECT_TRUE(original.contains("PAIN / MAIS    X1" + QByteArray(12, ' ') + "4 $\n")) << original.toStdString();
    // The newline in the name prints as a space, keeping the row on one line.
    EXPECT_TRUE(original.contains("SAVON LAVANDE  X1" + QByteArray(12, ' ') + "7 $\n"));
    EXPECT_TRUE(original.contains("MONNAIE RENDUE :" + QByteArray(10, ' ') + "0,00 $"));

    // The sale as the back office sends it back: the stored rows as JSON.
    const auto asJson = [](const SqlRow& row) { return nlohmann::json::parse(row.toJson().dump()); };
    nlohmann::json details = {{"status", "success"}, {"vente", asJson(sales[0])}, {"items", nlohmann::json::array()}};
    for (const SqlRow& line : till.lines())
        details["items"].push_back(asJson(line));
    // The same reference as the ticket number: the id's first 8 characters in upper case.
    const QString reference = sales[0]["id"].text()->left(8).toUpper();
    const ReceiptInputs duplicate =
        ReportPageState::duplicateReceipt(details, CompanyIdentity::fromPreferences(), reference, std::nullopt);
    awaitTask(PrinterService::printReceipt(duplicate));
    ASSERT_EQ(till.platform.rawPrinting().jobs.size(), 2u);
    QByteArray copy = till.platform.rawPrinting().jobs[1].second;
    // Once the duplicate's title line is removed, the copy must match the original byte for byte.
    EXPECT_EQ(copy.replace("\n** DUPLICATA **", ""), original);
}

// A rate typed "16,5" on the settings screen is read as 16.5 and applies to the very next sale.
TEST(TillPaymentTest, AVatRateSavedInTheSettingsCountsFromTheNextSale)
{
    PayingTill till;
    till.setPrinter();
    // A separate settings page; the till is not reopened after the save.
    PrinterSettingsPageState settings;
    settings.setVatEnabled(true);
    settings.setVatRateText(QStringLiteral("16,5"));
    awaitTask(settings.saveVat());
    EXPECT_TRUE(till.state->tvaEnabled());
    // The comma in "16,5" is read as a decimal point.
    EXPECT_EQ(till.state->tvaRate(), 16.5);

    till.fill("5000");
    till.pay();
    const SqlRow sale = till.sales().at(0);
    EXPECT_EQ(sale["tva_rate"], SqlValue(16.5));
    // 3700 x 0.165 = 610.5, so the amount owed is 4310.5.
    EXPECT_EQ(sale["tva_amount"], SqlValue(3700 * (16.5 / 100)));
    EXPECT_EQ(sale["monnaie"], SqlValue(5000 - 4310.5));
    const QByteArray ticket = till.platform.rawPrinting().jobs.at(0).second;
    EXPECT_TRUE(ticket.contains("TVA (16,5%) :")) << ticket.toStdString();
    // Change: 5000 - 4310.5 = 689.5, which the ticket prints as "689 FC".
    EXPECT_TRUE(ticket.contains("689 FC"));
}
