// The settings screen: the printer chosen and its paper width (kept across a restart, followed by the
// next receipt), the Bluetooth section that finds nothing on the desktop, the VAT settings saved
// offline, online, refused or lost on the way, and the cashier card.

#include "database/db_helper.h"
#include "pages/settings/printer_settings_page.h"
#include "pages/settings/printer_settings_page_state.h"
#include "platform/session.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer_service.h"
#include "services/settings_service.h"
#include "services/upload_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/screenshot.h"
#include "support/test_platform.h"
#include "support/test_ui.h"

#include "escpos_document.h"
#include "escpos_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QTimer>

#include <QTest>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Registers the shared back-office environment, whose server every fixture resets.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

struct Settings {
    Settings()
    {
        // Same order as the sales fixture: clear the server, point the platform at it, sign in,
        // store the user, then open the user's database.
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        session::storeApiToken(server.signInDemo());
        platform.preferences().setInt(session::kUserIdKey, BackofficeServer::demoUserId);
        DBHelper::instance().initForUser(BackofficeServer::demoUserId);
    }
    // Builds a fresh page state loaded from the current preferences. Calling it after
    // reopenPreferences shows what survived a restart.
    std::unique_ptr<PrinterSettingsPageState> open()
    {
        auto state = std::make_unique<PrinterSettingsPageState>();
        state->load();
        return state;
    }
    // Unset is distinct from false, so a test can tell a flag that was never written from a
    // cleared one.
    std::optional<bool> pending() { return platform.preferences().getBool(SettingsService::kPendingKey); }
    // Every update_settings.php request the server has seen.
    json settingsRequests() { return server.requests(QStringLiteral("update_settings.php")); }

    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
    TestUi ui;
};

} // namespace

TEST(PrinterSettingsTest, ChosenPrinterAndWidthSurviveARestartAndShapeTheNextReceipt)
{
    Settings s;
    auto state = s.open();
    // The defaults are a 58 mm width and no saved printer.
    EXPECT_EQ(state->paperWidthMm(), 58);
    EXPECT_FALSE(state->savedPrinterName());

    // The desktop search lists the two printers the test platform offers, and it is no longer
    // searching once the task ends.
    awaitTask(state->searchPrinters());
    EXPECT_EQ(state->foundPrinters(), (QStringList{"POS-80", "POS-58"}));
    EXPECT_FALSE(state->isSearching());
    // Selecting a printer saves its name and shows one information dialog, with title and message
    // joined by "|".
    awaitTask(state->selectPrinter(QStringLiteral("POS-80")));
    EXPECT_EQ(state->savedPrinterName(), "POS-80");
    ASSERT_EQ(s.ui.dialogs.informations.size(), 1u);
    EXPECT_EQ(s.ui.dialogs.informations[0], "Imprimante sélectionnée 🎉|\"POS-80\" sera utilisée pour l'impression.");
    state->setPaperWidth(80);

    // Reopening preferences plays the part of a restart, and a fresh state reads back the saved
    // printer and width.
    s.platform.reopenPreferences();
    state = s.open();
    EXPECT_EQ(state->savedPrinterName(), "POS-80");
    EXPECT_EQ(state->paperWidthMm(), 80);

    ReceiptInputs receipt;
    receipt.title = QStringLiteral("Le Palmier");
    receipt.itemsText = QStringLiteral("Coca|1|1 000\n");
    // The receipt is printed with the saved printer and width.
    awaitTask(PrinterService::printReceipt(receipt));
    ASSERT_EQ(s.platform.rawPrinting().jobs.size(), 1u);
    EXPECT_EQ(s.platform.rawPrinting().jobs[0].first, "POS-80");
    // The raw job is rendered at 48 columns. The test expects the 80 mm width to give a 48-dash
    // rule and no 32-dash one.
    const QStringList lines = escpos_render::renderText(escpos_render::parseEscPos(s.platform.rawPrinting().jobs[0].second, 48)).split(u'\n');
    EXPECT_TRUE(lines.contains(QString(48, QLatin1Char('-'))));
    EXPECT_FALSE(lines.contains(QString(32, QLatin1Char('-'))));
}

TEST(PrinterSettingsTest, SettingsScreenHighlightsTheWidthAndShowsTheSavedPrinter)
{
    Settings s;
    // Stored before the page is built, so its constructor shows the saved printer.
    s.platform.preferences().setString(DesktopPrinterService::kPrinterNameKey, QStringLiteral("POS-58"));
    // A stored rate of 18 must appear in the field as 18.0.
    s.platform.preferences().setDouble(SettingsService::kVatRateKey, 18);
    PrinterSettingsPage page;
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("connectedPrinter"))->text(), "Connectée : POS-58");
    // The dynamic property current marks the chosen width button.
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("paperWidth58"))->property("current").toBool());
    EXPECT_FALSE(page.findChild<QPushButton*>(QStringLiteral("paperWidth80"))->property("current").toBool());
    auto* rate = page.findChild<QLineEdit*>(QStringLiteral("vatRateField"));
    EXPECT_EQ(rate->text(), "18.0");
    // The rate field is hidden while VAT is off and shown once the switch is clicked.
    EXPECT_FALSE(rate->isVisibleTo(&page));
    page.findChild<QAbstractButton*>(QStringLiteral("vatSwitch"))->click();
    EXPECT_TRUE(rate->isVisibleTo(&page));

    page.findChild<QPushButton*>(QStringLiteral("searchPrintersButton"))->click();
    // Waits up to 5 s for both printer rows. Only the saved printer gets the mark.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.findChildren<QPushButton*>(QStringLiteral("printerRow")).size() == 2; }, 5000));
    EXPECT_EQ(page.findChildren<QLabel*>(QStringLiteral("savedMark")).size(), 1);
    // The page is sized before the screenshot so the capture has a fixed size.
    page.resize(420, 1000);
    screenshots::save(page, "settings_printer_list");
    page.findChild<QPushButton*>(QStringLiteral("paperWidth80"))->click();
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("paperWidth80"))->property("current").toBool());
    // Clicking 80 writes the width that the printer service reads.
    EXPECT_EQ(DesktopPrinterService::instance().getPrinterWidthMm(), 80);
}

TEST(PrinterSettingsTest, BluetoothScanFindsNothingOnTheDesktopAndTheVatCardStays)
{
    Settings s;
    PrinterSettingsPage page;
    ::testing::internal::CaptureStdout();
    // The console is read right after the click, so the scan's error line must be printed before
    // click() returns.
    page.findChild<QPushButton*>(QStringLiteral("scanBluetoothButton"))->click();
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_TRUE(console.contains("Erreur scan: ")) << console.toStdString();
    // After the failed scan there are no devices, scanning has stopped, and the VAT card is still
    // shown.
    EXPECT_TRUE(page.state().devices().isEmpty());
    EXPECT_FALSE(page.state().isScanning());
    EXPECT_TRUE(page.findChild<QPushButton*>(QStringLiteral("saveVatButton"))->isVisibleTo(&page));
}

TEST(PrinterSettingsTest, VatSavedOfflineIsSentByTheNextSynchronisation)
{
    Settings s;
    auto state = s.open();
    // With no stored rate, the field shows 0.0.
    EXPECT_EQ(state->vatRateText(), "0.0");
    state->setVatEnabled(true);
    state->setVatRateText(QStringLiteral("18"));

    // While offline, saving stores the values locally and sets the pending flag, with no request.
    s.platform.connectivity().set(Connectivity::None);
    awaitTask(state->saveVat());
    EXPECT_EQ(s.ui.messages.lastText(), "TVA sauvegardée localement (en attente sync)");
    // Compared as enabled flag then rate.
    EXPECT_EQ(SettingsService::storedVat(), (VatSettings{true, 18}));
    EXPECT_EQ(s.pending(), true);
    EXPECT_TRUE(s.settingsRequests().empty());

    s.platform.connectivity().set(Connectivity::Online);
    // Back online, the next sync sends the stored values and clears the flag.
    awaitTask(UploadService::syncPendingSettings());
    EXPECT_EQ(s.pending(), false);
    ASSERT_EQ(s.settingsRequests().size(), 1u);
    EXPECT_EQ(s.settingsRequests()[0]["body"], R"({"user_id":1,"tva_enabled":1,"tva_rate":18.0})");
}

TEST(PrinterSettingsTest, VatSavedOnlineIsAcceptedRefusedOrKeptForLater)
{
    Settings s;
    auto state = s.open();
    // A rate typed with a comma or a point is read; one that cannot be read is refused, nothing stored
    // nor sent.
    state->setVatEnabled(true);
    // The trailing percent sign makes the text unreadable, as parseRate shows below.
    state->setVatRateText(QStringLiteral("16 %"));
    awaitTask(state->saveVat());
    EXPECT_EQ(s.ui.messages.lastText(), "Taux de TVA invalide : saisissez un nombre positif, par exemple 16 ou 16,5.");
    EXPECT_EQ(SettingsService::storedVat(), (VatSettings{false, 0}));
    EXPECT_TRUE(s.settingsRequests().empty());
    // A comma decimal is read as 16.5, sent and accepted.
    state->setVatRateText(QStringLiteral("16,5"));
    awaitTask(state->saveVat());
    EXPECT_EQ(s.ui.messages.lastText(), "TVA mise à jour serveur ✔");
    EXPECT_EQ(s.pending(), false);
    EXPECT_EQ(s.settingsRequests().back()["body"], R"({"user_id":1,"tva_enabled":1,"tva_rate":16.5})");
    EXPECT_EQ(s.settingsRequests().back()["headers"]["Content-Type"], "application/json");

    // Refused: kept and flagged, nothing said. VAT off: a field left unreadable keeps the stored rate.
    s.ui.messages.shown.clear();
    // Refuses only the next settings request.
    s.server.addFault({{"kind", "refusal"}, {"endpoint", "update_settings.php"}, {"count", 1}});
    state->setVatEnabled(false);
    // With VAT off, unreadable text keeps the stored 16.5, which is what gets sent.
    state->setVatRateText(QStringLiteral("seize"));
    awaitTask(state->saveVat());
    EXPECT_TRUE(s.ui.messages.shown.empty());
    EXPECT_EQ(SettingsService::storedVat(), (VatSettings{false, 16.5}));
    EXPECT_EQ(s.pending(), true);
    EXPECT_EQ(s.settingsRequests().back()["body"], R"({"user_id":1,"tva_enabled":0,"tva_rate":16.5})");

    // Lost on the way: kept, flagged, and the user is told it will follow.
    s.platform.preferences().setBool(SettingsService::kPendingKey, false);
    // No count is given, so requests keep being dropped until the faults are deleted below.
    s.server.addFault({{"kind", "drop"}, {"endpoint", "update_settings.php"}});
    state->setVatEnabled(true);
    state->setVatRateText(QStringLiteral("8"));
    awaitTask(state->saveVat());
    EXPECT_EQ(s.ui.messages.lastText(), "Serveur injoignable : TVA sauvegardée localement, envoyée à la prochaine synchronisation");
    EXPECT_EQ(s.pending(), true);
    // Clears every fault so the following sync gets through.
    s.server.admin("DELETE", QStringLiteral("/__admin/faults"));
    awaitTask(UploadService::syncPendingSettings());
    EXPECT_EQ(s.pending(), false);
    EXPECT_EQ(s.settingsRequests().back()["body"], R"({"user_id":1,"tva_enabled":1,"tva_rate":8.0})");

    // Nobody signed in: nothing stored, nothing said.
    s.platform.preferences().remove(session::kUserIdKey);
    s.ui.messages.shown.clear();
    // Without a user id, saveVat neither stores nor reports anything, so the rate stays 8.
    state->setVatRateText(QStringLiteral("30"));
    awaitTask(state->saveVat());
    EXPECT_EQ(SettingsService::storedVat().rate, 8);
    EXPECT_TRUE(s.ui.messages.shown.empty());
}

TEST(PrinterSettingsTest, VatAcceptedAfterASessionChangeLeavesTheNewSessionsFlag)
{
    Settings s;
    // The answer is held 0.3 s, so the token change at 100 ms happens before it arrives.
    s.server.addFault({{"kind", "slow"}, {"seconds", 0.3}, {"endpoint", "update_settings.php"}, {"count", 1}});
    // Another sign-in while the back office is answering: its settings still have to be sent.
    QTimer::singleShot(100, [] { session::storeApiToken(QStringLiteral("another-session")); });
    // The server accepted the save, yet the pending flag stays set because the session changed in
    // the meantime.
    EXPECT_EQ(awaitTask(SettingsService::saveVatSettings({true, 16})), VatSaveOutcome::Accepted);
    EXPECT_EQ(s.pending(), true);
}

TEST(PrinterSettingsTest, CashierCardFollowsTheLocalCashierList)
{
    Settings s;
    // With no cashiers stored, the card is hidden.
    PrinterSettingsPage withoutCashiers;
    EXPECT_FALSE(withoutCashiers.findChild<QLabel*>(QStringLiteral("activeCashier"))->isVisibleTo(&withoutCashiers));

    // Two cashiers, only the first active. Since no active cashier is stored, the card shows that
    // none is selected.
    DBHelper::instance().replaceCaissiers(BackofficeServer::demoUserId,
                                          json::parse(R"([{"id": 1, "nom": "Awa", "actif": 1}, {"id": 4, "nom": "Patrice", "actif": 0}])"));
    PrinterSettingsPage noneActive;
    auto* cashier = noneActive.findChild<QLabel*>(QStringLiteral("activeCashier"));
    EXPECT_TRUE(cashier->isVisibleTo(&noneActive));
    EXPECT_EQ(cashier->text(), "Aucun caissier sélectionné");

    // The picker chooses Awa and closes with true: the card follows. Closed without a choice: it stays.
    PrinterSettingsPage::setCashierPickerFactory([] { return new QWidget; });
    auto* change = noneActive.findChild<QPushButton*>(QStringLiteral("changeCashierButton"));
    // Loading the cashier list shows the change button.
    noneActive.state().loadCashier();
    ASSERT_TRUE(change->isVisibleTo(&noneActive));
    // Stored as if the picker had chosen cashier 1.
    s.platform.preferences().setString(CaissierService::kActiveIdKey, QStringLiteral("1"));
    s.platform.preferences().setString(CaissierService::kActiveNameKey, QStringLiteral("Awa"));
    // A push answered false leaves the card unchanged. Answered true, the card reloads from the
    // stored cashier.
    s.ui.navigator.pushAnswers = {false};
    change->click();
    EXPECT_EQ(cashier->text(), "Aucun caissier sélectionné");
    s.ui.navigator.pushAnswers = {true};
    change->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cashier->text() == QStringLiteral("Caissier actif : Awa"); }, 2000));
    // One push per click.
    EXPECT_EQ(s.ui.navigator.pushed.size(), 2u);
    PrinterSettingsPage::setCashierPickerFactory({});
}

TEST(PrinterSettingsTest, RateFieldShowsADecimalAndReadsACommaOrAPoint)
{
    const struct {
        double rate;
        const char* text;
    } shown[] = {{18, "18.0"}, {16.5, "16.5"}, {0, "0.0"}, {0.25, "0.25"}};
    // The field always shows at least one decimal (18 gives 18.0) but keeps two where needed
    // (0.25).
    for (const auto& c : shown)
        EXPECT_EQ(PrinterSettingsPageState::rateFieldText(c.rate), c.text);
    const struct {
        const char* text;
        std::optional<double> rate;
    } parsed[] = {{"16", 16},           {" 16.5 ", 16.5},       {"16,5", 16.5},         {"0", 0},
                  {"", std::nullopt},   {"abc", std::nullopt},  {"inf", std::nullopt}, {"-2", std::nullopt},
                  {"1,6,5", std::nullopt}};
    // Surrounding spaces are trimmed and a comma counts as the decimal point. Empty text, letters,
    // inf, negatives and a second separator all give nothing.
    for (const auto& c : parsed)
        EXPECT_EQ(PrinterSettingsPageState::parseRate(QString::fromLatin1(c.text)), c.rate) << c.text;
}

// A narrow window (a phone held upright, a split screen) never scrolls the settings sideways: every
// card and button fits the width, and the longest labels still read whole or wrap.
TEST(PrinterSettingsTest, TheScreenFitsANarrowWindowWithoutScrollingSideways)
{
    Settings s;
    // A long printer name exercises wrapping in the connected-printer label.
    s.platform.preferences().setString(DesktopPrinterService::kPrinterNameKey, QStringLiteral("Imprimante-Thermique-Comptoir-80mm"));
    // VAT is on so the rate field is visible and gets measured too.
    s.platform.preferences().setBool(SettingsService::kVatEnabledKey, true);
    PrinterSettingsPage page;
    page.findChild<QPushButton*>(QStringLiteral("searchPrintersButton"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.findChildren<QPushButton*>(QStringLiteral("printerRow")).isEmpty(); }, 5000));
    // Each width is checked in turn on the same page.
    for (int width : {340, 300, 260}) {
        SCOPED_TRACE(width);
        page.resize(width, 900);
        screenshots::save(page, width == 300 ? "settings_300px" : "settings_narrow");
        // The page is shown and events processed so the layout runs before anything is measured.
        page.show();
        QApplication::processEvents();
        auto* scroll = page.findChild<QScrollArea*>(QStringLiteral("settingsScroll"));
        // The content is never wider than the viewport, so there is nothing to scroll sideways.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
        for (QWidget* child : scroll->widget()->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            // Each visible child's rectangle is mapped into content coordinates, and its right
            // edge must stay inside the viewport.
            const QRect inContent(child->mapTo(scroll->widget(), QPoint(0, 0)), child->size());
            EXPECT_LE(inContent.right(), scroll->viewport()->width()) << child->objectName().toStdString();
        }
        // A long label wraps: the button grows as tall as its lines need.
        for (const char* name : {"searchPrintersButton", "scanBluetoothButton", "saveVatButton", "debugLogButton"}) {
            auto* button = page.findChild<QPushButton*>(QString::fromLatin1(name));
            // The text room is the button width minus 40 px, minus the icon width plus 8 px when
            // there is an icon. At 260 px wide with no icon, that gives 220 px.
            const int textRoom = button->width() - 40 - (button->icon().isNull() ? 0 : button->iconSize().width() + 8);
            // The text is laid out with word wrap in that room. It must fit the room's width and
            // the button's height.
            const QRect text = button->fontMetrics().boundingRect(QRect(0, 0, textRoom, 1000), Qt::TextWordWrap, button->text());
            EXPECT_LE(text.width(), textRoom) << name << " cuts its text";
            EXPECT_LE(text.height(), button->height()) << name << " cuts its text";
        }
    }
}

