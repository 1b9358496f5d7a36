// A shift in manual mode from start to end: two cashiers sell, each counts on the closure screen, the
// second closes, the report comes out of the printer, the history shows the closed activity, and the
// next synchronisation delivers it to the demo back office.
//
// With BRINDOVEL_SCREENSHOTS set to a folder, the printed report is also left there as a picture.

#include "app/database/ledger_fixture.h"
#include "escpos_document.h"
#include "escpos_png.h"
#include "escpos_text.h"
#include "pages/activity_closure_page_state.h"
#include "pages/activity_details_sheet.h"
#include "pages/activity_history_page_state.h"
#include "platform/session.h"
#include "services/printer/desktop_printer_service.h"
#include "services/upload_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/test_ui.h"

#include <QSignalSpy>

using nlohmann::json;
using namespace escpos_render;

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

constexpr qint64 kMerchant = BackofficeServer::demoUserId;
const QString kActivity = QStringLiteral("ac000000-0000-4000-8000-00000000e2e1");

QCoro::Task<void> noPause(std::chrono::milliseconds)
{
    co_return;
}

} // namespace

TEST(ActivityClosureEndToEnd, TwoCashiersCountTheSecondClosesAndTheBackOfficeReceivesTheActivity)
{
    BackofficeServer& server = BackofficeEnvironment::server();
    server.reset();
    server.admin("POST", QStringLiteral("/__admin/activity-mode"), json{{"mode", "manuel"}});
    TestPlatform platform;
    TestUi ui;
    platform.setSiteRoot(server.siteRoot());
    session::storeApiToken(server.signInDemo());
    PreferencesStore& preferences = platform.preferences();
    preferences.setInt(session::kUserIdKey, kMerchant);
    preferences.setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab"));
    platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(22, 0)));
    DBHelper& store = DBHelper::instance();
    store.initForUser(kMerchant);
    DesktopPrinterService::instance().connectAndSave(QStringLiteral("POS-58"));

    store.createActivity(kMerchant, kActivity);
    const auto sell = [&](const QString& id, qint64 cashier, const QString& name, double total, const QString& mode) {
        const SaleSpec spec{.id = id, .activityId = kActivity, .caissierId = cashier, .caissierNom = name,
                            .total = total, .mode = mode, .userId = kMerchant};
        store.insertVenteWithItems(saleRow(spec), {lineRow(id, 1, 2, total / 2, kMerchant)});
    };
    sell(QStringLiteral("e2e-sale-1"), 1, QStringLiteral("Awa"), 4000, QStringLiteral("cash"));
    sell(QStringLiteral("e2e-sale-2"), 1, QStringLiteral("Awa"), 6000, QStringLiteral("electronique"));
    sell(QStringLiteral("e2e-sale-3"), 2, QStringLiteral("Ben"), 3000, QStringLiteral("cash"));

    // Awa counts and leaves; Ben counts short, explains, and closes as the last cashier.
    const auto countAs = [&](const QString& id, const QString& name, const QString& amount, const QString& why) {
        preferences.setString(QStringLiteral("active_caissier_id"), id);
        preferences.setString(QStringLiteral("active_caissier_nom"), name);
        auto screen = std::make_unique<ActivityClosurePageState>(kMerchant, kActivity, QStringLiteral("CDF"));
        screen->loadData();
        screen->setAmountText(amount);
        screen->setJustificationText(why);
        screen->saveCashierCount();
        EXPECT_TRUE(ui.messages.lastText().startsWith(QStringLiteral("Bilan individuel enregistré."))) << name.toStdString();
        return screen;
    };
    countAs(QStringLiteral("1"), QStringLiteral("Awa"), QStringLiteral("10000"), {});
    const auto last = countAs(QStringLiteral("2"), QStringLiteral("Ben"), QStringLiteral("2500"), QStringLiteral("Pièce fausse"));
    last->setLastCashier(true);
    ui.dialogs.dialogAnswers.push_back(true);
    QSignalSpy closed(last.get(), &ActivityClosurePageState::closed);
    awaitTask(last->confirmAndClose());

    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(ui.messages.lastText(), QStringLiteral("Activité clôturée et rapport imprimé. Une nouvelle activité est ouverte."));

    // The report as the paper shows it (the report styling trims each line and centres the cashiers' lines).
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
    const EscPosDocument paper = parseEscPos(platform.rawPrinting().jobs[0].second, charsPerLineForPaper(58));
    EXPECT_TRUE(paper.notes.isEmpty()) << paper.notes.join(QLatin1Char('\n')).toStdString();
    const QString printed = renderText(paper);
    for (const char* line : {"RAPPORT D'ACTIVITE", "TICKETS :                      3", "ESPECES :               7 000 FC",
                             "MOBILE/CARTE :          6 000 FC", "TOTAL :                13 000 FC", "2 vente(s)           10 000 FC",
                             "1 vente(s)            3 000 FC"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(line))) << line << "\n" << printed.toStdString();
    if (const QString folder = qEnvironmentVariable("BRINDOVEL_SCREENSHOTS"); !folder.isEmpty())
        renderImage(paper).save(folder + QStringLiteral("/activity_report.png"));

    // The history shows it, not yet sent; the synchronisation sends it and the history says so.
    ActivityHistoryPageState history(kMerchant, QStringLiteral("CDF"), createActivityDetailsView);
    history.load();
    ASSERT_EQ(history.activities().size(), 1u);
    EXPECT_FALSE(history.figuresOf(history.activities()[0]).synced);
    EXPECT_EQ(history.figuresOf(history.activities()[0]).reportCount, 2);

    UploadHooks hooks;
    hooks.pause = noPause;
    EXPECT_TRUE(awaitTask(UploadService::syncPendingActivities(hooks)));

    const json stored = server.admin("GET", QStringLiteral("/__admin/activities?user_id=1"))["activities"];
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored.dump().find(kActivity.toStdString()), std::string::npos);
    EXPECT_NE(stored.dump().find("Pièce fausse"), std::string::npos);
    history.load();
    EXPECT_TRUE(history.figuresOf(history.activities()[0]).synced);
}
