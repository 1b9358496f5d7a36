// The "Rapport situation" screen against the demo back office: the list, the cancellation with its
// confirmation and refusals, the duplicate of a dollar sale in a franc till (compared byte for byte
// with a receipt written from the layout), and the daily report.

#include "report_fixture.h"

#include "escpos_document.h"
#include "escpos_text.h"
#include "pages/reports/report_page.h"
#include "pages/reports/report_page_state.h"
#include "support/screenshot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolButton>

#include <QTest>

using nlohmann::json;

namespace {

// Registering at static initialisation hands the environment to GoogleTest, which owns and deletes
// it; the pointer is kept only so that the call runs.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

// Adds what a printed receipt needs to the report fixture: shop identity preferences, a receipt QR
// link in the deployment services, and a named USB printer.
struct ReportScreen : ReportFixture {
    ReportScreen()
    {
        PlatformServices services = platform::services();
        services.deployment.receiptQrLink = QStringLiteral("https://www.brindovel.com/pos");
        // The modified copy of the platform services is installed back, so receipt code reads the
        // new QR link.
        platform::install(std::move(services));
        platform.preferences().setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab Doré"));
        platform.preferences().setString(QStringLiteral("company_address"), QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa"));
        platform.preferences().setString(QStringLiteral("phone"), QStringLiteral("+243 81 234 5678"));
        // Print jobs record this name; removing the preference makes both prints stop with the
        // printer message.
        platform.preferences().setString(QStringLiteral("usb_printer_name"), QStringLiteral("POS-58"));
    }

    // Replaces any earlier state and waits for the new sale list, so sales recorded after a
    // previous open() only appear once open() is called again.
    ReportPageState& open()
    {
        state = std::make_unique<ReportPageState>();
        awaitTask(state->loadSales());
        return *state;
    }
    QStringList printedLines(int job = 0)
    {
        // Parses the raw ESC/POS bytes of the given job at 32 columns and renders them to text,
        // one entry per printed line; at() throws if that job does not exist.
        return escpos_render::renderText(escpos_render::parseEscPos(platform.rawPrinting().jobs.at(job).second, 32)).split(u'\n');
    }

    std::unique_ptr<ReportPageState> state;
};

QByteArray golden(const char* name)
{
    QFile file(QDir(QStringLiteral(GOLDEN_DIR)).filePath(QString::fromLatin1(name)));
    // A missing or unreadable golden file gives an empty array, which the test rejects rather than
    // comparing against.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ReportPageTest, DuplicateOfADollarSaleInAFrancTillMatchesTheWrittenReceipt)
{
    ReportScreen s;
    const QString id = QStringLiteral("9f8e7d6c-1111-4000-8000-000000000000");
    SqlRow vente;
    // A 12000 CDF sale paid with 5 USD at 2850: 5 × 2850 = 14250 CDF received and 14250 − 12000 =
    // 2250 CDF change, the figures the duplicate has to print.
    for (const auto& [column, value] : std::initializer_list<std::pair<const char*, SqlValue>>{
             {"id", id}, {"user_id", ReportFixture::kMerchant}, {"caissier_id", 1}, {"caissier_nom", "Awa"},
             {"total", 12000.0}, {"montant_recu", 14250.0}, {"monnaie", 2250.0}, {"devise_principale_vente", "CDF"},
             {"devise_paiement", "USD"}, {"montant_recu_saisi", 5.0}, {"montant_recu_principal", 14250.0},
             {"monnaie_devise", 2250.0}, {"taux_change_applique", 2850.0}, {"mode_paiement", "cash"},
             {"date_vente", QDate::currentDate().toString("yyyy-MM-dd") + "T08:15:00.000"}, {"synced", 0},
             {"tva_enabled", 0}, {"tva_rate", 0.0}, {"tva_amount", 0.0}, {"total_ttc", 12000.0}})
        vente.append(QString::fromLatin1(column), value);
    SqlRows lines;
    // 2 × 3500 + 1 × 5000 = 12000, matching the sale total above.
    for (const auto& [name, quantity, price] : {std::tuple{"Primus 72 cl", 2, 3500.0}, std::tuple{"Brochettes de chèvre", 1, 5000.0}}) {
        SqlRow line;
        line.append("vente_id", id);
        line.append("user_id", ReportFixture::kMerchant);
        line.append("product_id", 18);
        line.append("nom_produit", QString::fromUtf8(name));
        line.append("prix", price);
        line.append("quantite", quantity);
        line.append("subtotal", price * quantity);
        lines.push_back(line);
    }
    DBHelper::instance().insertVenteWithItems(vente, lines);
    // upload() also clears the request log, so the only get_sale_details request checked below
    // comes from printDuplicate.
    s.upload();

    ReportPageState& state = s.open();
    ASSERT_EQ(state.sales().size(), 1u);
    // The reference is the id's first group in upper case.
    EXPECT_EQ(state.sales()[0].reference(), "9F8E7D6C");
    awaitTask(state.printDuplicate(id, state.sales()[0].reference()));

    // On failure the last message shown to the user is printed, which is where a print error ends
    // up.
    ASSERT_EQ(s.platform.rawPrinting().jobs.size(), 1u) << s.ui.messages.lastText().toStdString();
    EXPECT_EQ(s.platform.rawPrinting().jobs[0].first, "POS-58");
    const QByteArray expected = golden("duplicate_usd_sale_cdf_till.bin");
    ASSERT_FALSE(expected.isEmpty());
    // The whole job must equal the golden bytes, so any change of layout, spacing or ESC/POS
    // commands fails here until the golden file is rewritten.
    EXPECT_EQ(s.platform.rawPrinting().jobs[0].second, expected);
    EXPECT_TRUE(s.ui.messages.shown.empty());
    const json details = s.server.requests(QStringLiteral("get_sale_details.php"))[0];
    // The duplicate fetches the sale's details by its local id.
    EXPECT_EQ(details["query"], "id_local=" + id.toStdString());
    EXPECT_EQ(details["headers"]["Content-Type"], "application/json");
}

TEST(ReportPageTest, CancellationAsksFirstThenShowsTheBackOfficesAnswer)
{
    ReportScreen s;
    s.setActiveCashier(1, QStringLiteral("Awa"));
    const QString mine = ReportFixture::saleId(1);
    const QString theirs = ReportFixture::saleId(2);
    // mine belongs to cashier 1, the active one; theirs belongs to cashier 2.
    s.sell({{.id = mine}, {.id = theirs, .caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste")}});
    // Only the cashier's own sales are listed; another cashier's sale may still be asked about.
    ReportPageState& state = s.open();
    ASSERT_EQ(state.sales().size(), 1u);

    // A declined confirmation must show the dialog exactly once and send nothing to the back
    // office.
    s.ui.dialogs.confirmAnswers = {false};
    awaitTask(state.cancelSale(mine));
    ASSERT_EQ(s.ui.dialogs.confirmations.size(), 1u);
    EXPECT_EQ(s.ui.dialogs.confirmations[0].title, "Annuler la vente");
    EXPECT_EQ(s.ui.dialogs.confirmations[0].message, "Confirmer l'annulation ?");
    EXPECT_EQ(s.ui.dialogs.confirmations[0].confirmLabel, "Oui");
    EXPECT_EQ(s.ui.dialogs.confirmations[0].cancelLabel, "Non");
    EXPECT_TRUE(s.server.requests(QStringLiteral("cancel_sale.php")).empty());

    s.ui.dialogs.confirmAnswers = {true};
    // The back office refuses another cashier's sale: its message is shown, while the list and the
    // local status stay unchanged.
    awaitTask(state.cancelSale(theirs));
    EXPECT_EQ(s.ui.messages.lastText(), "Cette vente a été enregistrée par un autre caissier.");
    EXPECT_EQ(state.sales().size(), 1u);
    EXPECT_EQ(s.localStatus(theirs), "completed");

    s.ui.dialogs.confirmAnswers = {true};
    awaitTask(state.cancelSale(mine));
    EXPECT_EQ(s.ui.messages.lastText(), "Vente annulée.");
    EXPECT_TRUE(state.sales().empty());
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(s.localStatus(mine), "cancelled");

    // Two drops use up both of the client's attempts, so the request never arrives and the
    // unreachable message is shown.
    s.server.addFault({{"kind", "drop"}, {"endpoint", "cancel_sale.php"}, {"count", 2}});
    s.ui.dialogs.confirmAnswers = {true};
    awaitTask(state.cancelSale(theirs));
    EXPECT_EQ(s.ui.messages.lastText(), "Serveur injoignable : vérifiez la connexion internet.");
}

TEST(ReportPageTest, DailyReportPrintsTheScopesFigures)
{
    ReportScreen s;
    s.setActiveCashier(1, QStringLiteral("Awa"));
    // Four sales: 2 × 3500 and 1 × 15000 in CDF, 4 × 1.25 in USD, and a 2 × 3500 sale by cashier
    // 2. With cashier 1 active only the first three count: 3 tickets, 7000 + 15000 = 22000 FC, 5
    // USD, and 2 + 4 = 6 Primus, because the USD sale keeps the default product.
    s.sell({{.id = ReportFixture::saleId(1), .quantity = 2, .price = 3500},
            {.id = ReportFixture::saleId(2), .productName = QStringLiteral("Poulet braisé"), .quantity = 1, .price = 15000},
            {.id = ReportFixture::saleId(3), .currency = QStringLiteral("USD"), .quantity = 4, .price = 1.25},
            {.id = ReportFixture::saleId(4), .caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste")}});
    ReportPageState& state = s.open();
    awaitTask(state.printDailyReport());
    ASSERT_EQ(s.platform.rawPrinting().jobs.size(), 1u) << s.ui.messages.lastText().toStdString();
    screenshots::saveJob(s.platform.rawPrinting().jobs.at(0).second, "daily_report");
    QStringList lines;
    // Lines are trimmed before matching, so centred or padded text is compared without its outer
    // spaces.
    for (const QString& line : s.printedLines())
        lines << line.trimmed();
    for (const char* expected : {"RAPPORT DU JOUR", "05/03/2025 09:07",
                                 "Primus 72 cl                   6", "Poulet braise                  1",
                                 "NOMBRE DE TICKETS :            3", "TOTAL FC :           22000,00 FC",
                                 "TOTAL USD :               5,00 $", "Caissier : Awa"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << lines.join('\n').toStdString();
    // In automatic mode there is no activity, so the report is scoped only by the active cashier.
    EXPECT_EQ(s.server.requests(QStringLiteral("get_daily_report.php"))[0]["query"], "caissier_id=1");
}

TEST(ReportPageTest, PrintsStopWithTheirOwnMessages)
{
    ReportScreen s;
    // No sale is listed here; the prints below ask for ids that need not be in the list.
    ReportPageState& state = s.open();

    // Manual mode without an open activity stops the daily report before it prints anything.
    s.setManualMode(false);
    awaitTask(state.printDailyReport());
    EXPECT_EQ(s.ui.messages.lastText(), "Aucune activité ouverte.");

    // Removing the mode preference returns to automatic mode, so the next failure comes from the
    // back office's refusal.
    s.platform.preferences().remove(QStringLiteral("mode_activite"));
    s.server.addFault({{"kind", "refusal"}, {"endpoint", "get_daily_report.php"}, {"count", 1}});
    awaitTask(state.printDailyReport());
    EXPECT_EQ(s.ui.messages.lastText(), "Erreur impression rapport");

    s.server.addFault({{"kind", "refusal"}, {"endpoint", "get_sale_details.php"}, {"count", 1}});
    awaitTask(state.printDuplicate(ReportFixture::saleId(1), QStringLiteral("5A1E0001")));
    EXPECT_EQ(s.ui.messages.lastText(), "Erreur impression ticket");

    // The logo points to a file that does not exist. Once the sale is uploaded its details can be
    // fetched, yet the print still fails and no job reaches the printer.
    s.platform.preferences().setString(QStringLiteral("company_logo"), s.platform.root() + QStringLiteral("/missing.png"));
    s.sell({{.id = ReportFixture::saleId(1)}});
    awaitTask(state.printDuplicate(ReportFixture::saleId(1), QStringLiteral("5A1E0001")));
    EXPECT_EQ(s.ui.messages.lastText(), "Erreur impression ticket");
    EXPECT_TRUE(s.platform.rawPrinting().jobs.empty());

    s.platform.preferences().remove(QStringLiteral("usb_printer_name"));
    // The log is cleared first, so the check below shows that neither print, stopped for lack of a
    // printer, asked the back office anything.
    s.server.admin("DELETE", QStringLiteral("/__admin/requests"));
    awaitTask(state.printDuplicate(ReportFixture::saleId(1), QStringLiteral("5A1E0001")));
    EXPECT_EQ(s.ui.messages.lastText(), "Imprimante non configurée");
    awaitTask(state.printDailyReport());
    EXPECT_EQ(s.ui.messages.lastText(), "Imprimante non configurée");
    EXPECT_TRUE(s.server.requests(QStringLiteral(".php")).empty());
}

TEST(ReportPageTest, ScreenListsTheSalesAsTickets)
{
    ReportScreen s;
    // 3 × 2500.4 = 7501.2, shown rounded as 7 501 CDF; the USD sale is 2 × 3500 = 7000. ab12 has
    // no group to cut, so its reference is the whole id in upper case.
    s.sell({{.id = QStringLiteral("ab12"), .quantity = 3, .price = 2500.4}, {.id = ReportFixture::saleId(7), .currency = QStringLiteral("USD")}});
    // The page loads its sales by itself, so the test waits up to five seconds for the two cards
    // instead of calling open().
    ReportPage page;
    page.resize(420, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.findChildren<QFrame*>(QStringLiteral("saleCard")).size() == 2; }, 5000));
    QStringList tickets;
    QStringList amounts;
    for (QLabel* label : page.findChildren<QLabel*>(QStringLiteral("saleTicket")))
        tickets << label->text();
    for (QLabel* label : page.findChildren<QLabel*>(QStringLiteral("saleAmount")))
        amounts << label->text();
    // The sale recorded at 10:01 is listed before the one recorded at 10:00.
    EXPECT_EQ(tickets, (QStringList{"TKT-5A1E0007", "TKT-AB12"}));
    EXPECT_EQ(amounts, (QStringList{"7 000 USD", "7 501 CDF"}));
    EXPECT_EQ(page.findChildren<QToolButton*>(QStringLiteral("duplicateButton")).size(), 2);
    EXPECT_EQ(page.findChildren<QToolButton*>(QStringLiteral("cancelSaleButton")).size(), 2);

    // The card's own cancel button, confirmed: the sale leaves the list and is cancelled locally.
    s.ui.dialogs.confirmAnswers = {true};
    // The first card is the USD sale, so cancelling it leaves only TKT-AB12.
    page.findChildren<QToolButton*>(QStringLiteral("cancelSaleButton")).at(0)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.findChildren<QFrame*>(QStringLiteral("saleCard")).size() == 1; }, 5000));
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("saleTicket"))->text(), "TKT-AB12");
    EXPECT_EQ(s.localStatus(ReportFixture::saleId(7)), "cancelled");
    screenshots::save(page, "recent_sales_after_cancel");
}
