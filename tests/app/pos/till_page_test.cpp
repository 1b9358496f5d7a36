// The selling screen in the real application root: taps on tiles, the cart panel beside the grid on a
// wide window and in a sheet on a narrow one, the pay button and the keyboard.

#include "database/db_helper.h"
#include "main.h"
#include "pages/caissiers/cashier_lock_page.h"
#include "pos/bottom_cart_bar.h"
#include "pos/cart_line_row.h"
#include "pos/pos_home_page.h"
#include "pos/pos_home_state.h"
#include "services/caissier_service.h"
#include "services/till_lock.h"
#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "ui/pull_to_refresh.h"
#include "services/table_draft_service.h"
#include "ui/drawer_host.h"
#include "support/paint_recorder.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"
#include "ui/snack_bar_host.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

ProductModel product(qint64 id, const char* nom, const char* categorie, double price, std::optional<qint64> stock)
{
    ProductModel p;
    p.id = id;
    p.nom = QString::fromUtf8(nom);
    p.categorie = QString::fromUtf8(categorie);
    p.prixVente = price;
    p.stockInitial = stock;
    p.userId = 1;
    p.dateAjout = QStringLiteral("2025-01-%1").arg(40 - id);
    return p;
}

// The merchant of the screen tests, offline, with five products and a printer.
void prepareMerchant(TestPlatform& platform)
{
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    platform.connectivity().set(Connectivity::None);
    PreferencesStore& preferences = platform.preferences();
    preferences.setInt("user_id", 1);
    preferences.setString("api_token", "");
    preferences.setString("company_name", "Snack-Bar Le Baobab Doré");
    preferences.setString("usb_printer_name", "POS-80");
    preferences.setInt("usb_printer_width_mm", 80);
    DBHelper::instance().initForUser(1);
    DBHelper::instance().saveCurrencySettings("CDF", std::nullopt, 1, 2850);
    DBHelper::instance().insertProducts({
        product(1, "Primus 72 cl", "Bières", 2500, 48), product(2, "Coca-Cola 33 cl", "Sucreries", 1500, 0),
        product(3, "Brochettes de chèvre", "Grillades", 4000, std::nullopt),
        product(4, "Eau Vive 1,5 L", "Eaux", 1000, 12), product(5, "Frites", "Accompagnements", 2000, 30),
    });
}

// Shows the application root at `size`, active, as the host would, and lets the session gate open
// what it opens.
void showApp(MyApp& app, QSize size)
{
    app.resize(size);
    app.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&app));
    app.activateWindow(); // shortcuts need the active window
    QApplication::setActiveWindow(&app);
}

// The till opened by the session gate, offline, in a window of the given size.
struct TillWindow {
    // `beforeStart` prepares the merchant's store before the till opens.
    explicit TillWindow(QSize size, const std::function<void(TestPlatform&)>& beforeStart = {})
    {
        prepareMerchant(platform);
        if (beforeStart)
            beforeStart(platform);
        showApp(app, size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page() && !page()->state().isLoading(); }, 5000));
        QApplication::processEvents();
    }
    POSHomePage* page() { return qobject_cast<POSHomePage*>(app.navigation().top()); }
    POSHomePageState& state() { return page()->state(); }
    template <typename T = QWidget>
    T* find(const char* objectName) { return app.findChild<T*>(QString::fromLatin1(objectName)); }
    ProductGridView* grid() { return find<ProductGridView>("productGrid"); }
    QRect tileRect(int position) { return grid()->visualRect(grid()->model()->index(position, 0)); }
    void tapTile(int position)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, tileRect(position).center());
    }
    // A picture of the window for people, when BRINDOVEL_SCREENSHOTS names a folder.
    void screenshot(const char* name)
    {
        const QString folder = qEnvironmentVariable("BRINDOVEL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        QApplication::processEvents();
        QDir().mkpath(folder);
        app.grab().save(QDir(folder).filePath(QString::fromLatin1(name) + ".png"));
    }

    TestPlatform platform;
    MyApp app;
};

} // namespace

TEST(TillPageTest, ThreeTapsOnATileGiveOneLineOfThreeAndTheBadge)
{
    TillWindow till(QSize(1280, 720));
    ASSERT_TRUE(till.page()->isWideLayout());
    const QRect tile = till.tileRect(0);
    ASSERT_TRUE(tile.isValid());
    // The orange of the cart badge, in the top-right quarter of the tile.
    const auto badgeShown = [&] {
        QApplication::processEvents();
        const QImage picture = till.grid()->viewport()->grab(tile).toImage();
        for (int y = 0; y < picture.height() / 4; ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.red() > 230 && c.green() > 130 && c.green() < 170 && c.blue() < 40)
                    return true;
        return false;
    };
    EXPECT_FALSE(badgeShown());
    for (int i = 0; i < 3; ++i)
        till.tapTile(0);
    ASSERT_EQ(till.state().cart().lineCount(), 1);
    EXPECT_EQ(till.state().cart().lines()[0].quantity, 3);
    EXPECT_EQ(till.state().cart().lines()[0].product.nom, "Primus 72 cl");
    QApplication::processEvents();

    const auto* quantity = till.find<QLabel>("cartLineQuantity");
    ASSERT_TRUE(quantity && quantity->isVisible());
    EXPECT_EQ(quantity->text(), "3");
    EXPECT_TRUE(badgeShown());
    EXPECT_EQ(till.grid()->model()->index(0, 0).data(ProductGridModel::QuantityRole), 3);
    till.screenshot("till-wide");
}

TEST(TillPageTest, PayingFromThePanelRecordsAndPrints)
{
    TillWindow till(QSize(1280, 720));
    till.tapTile(0);
    till.tapTile(1);
    auto* pay = till.find<QPushButton>("payButton");
    ASSERT_TRUE(pay);
    EXPECT_TRUE(pay->isVisible());
    EXPECT_FALSE(pay->isEnabled()); // nothing received yet
    auto* received = till.find<QLineEdit>("receivedField");
    received->setFocus();
    QTest::keyClicks(received, "5");
    EXPECT_EQ(till.find<QLabel>("change")->text(), "Montant manquant : 3 995 FC"); // never a negative change
    EXPECT_FALSE(pay->isEnabled());
    QTest::keyClicks(received, "000");
    EXPECT_EQ(till.find<QLabel>("change")->text(), "Monnaie à rendre : 1 000 FC");
    EXPECT_TRUE(pay->isEnabled());
    till.screenshot("till-wide-payment");
    QTest::keyClick(received, Qt::Key_Return); // Enter pays
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.platform.rawPrinting().jobs.size() == 1; }, 5000));
    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 1);
    EXPECT_TRUE(till.state().cart().isEmpty());
    EXPECT_EQ(received->text(), "");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return till.app.snackBars().currentText() == "Paiement effectué ✔ Monnaie à rendre : 1 000 FC"; }, 5000));
    // The change stays in the panel while the cashier hands it over, until the next cart action.
    auto* change = till.find<QLabel>("change");
    EXPECT_TRUE(change->isVisible());
    EXPECT_EQ(change->text(), "Monnaie à rendre : 1 000 FC");
    till.tapTile(0);
    EXPECT_FALSE(change->isVisible());
}

// The counters' screens, wide (800 × 600 to 1366 × 768) and narrow (the panel in a sheet), with five
// cart lines and every row of the panel shown: VAT, the dollar rate, the amount typed with its
// equivalents and change, and in tables mode the table's banner and buttons. The cashier keeps seeing
// whole cart lines, the newest one among them; the amount field, the change and the pay button are in
// view without scrolling; and typing the amount moves nothing.
TEST(TillPageTest, AtEveryScreenSizeTheAmountTheChangeAndPayAreInViewAndTypingMovesNothing)
{
    struct Case {
        const char* name;
        QSize size;
        bool tablesMode;
        int linesInView;
    };
    for (const Case& c : {Case{"till-800x600", QSize(800, 600), false, 2},
                          Case{"till-800x600-table", QSize(800, 600), true, 1},
                          Case{"till-1024x768", QSize(1024, 768), false, 3},
                          Case{"till-1024x768-table", QSize(1024, 768), true, 3},
                          Case{"till-1280x720", QSize(1280, 720), false, 4},
                          Case{"till-1280x720-table", QSize(1280, 720), true, 4},
                          Case{"till-1366x768-table", QSize(1366, 768), true, 4},
                          Case{"till-narrow-sheet-every-row-table", QSize(480, 800), true, 2},
                          Case{"till-small-sheet-every-row", QSize(360, 640), false, 2}}) {
        SCOPED_TRACE(c.name);
        TillWindow till(c.size, [&](TestPlatform& platform) {
            platform.preferences().setBool("tva_enabled", true);
            platform.preferences().setDouble("tva_rate", 16);
            platform.preferences().setBool(table_keys::tablesMode(1), c.tablesMode);
        });
        if (c.tablesMode) // a table served: its banner, and the order ticket's button once it holds lines
            till.state().loadDraftIntoCart(TableDraft{7, QStringLiteral("Awa"), {}, QDateTime::currentDateTime(), QDateTime::currentDateTime()}, false);
        for (int position = 0; position < 5; ++position)
            till.tapTile(position);
        QWidget* panel = till.find("cartPanel");
        const auto wholeInView = [](const QWidget* widget) {
            return !widget->visibleRegion().isEmpty() && widget->visibleRegion().boundingRect() == widget->rect();
        };
        const QList<QWidget*> lines = panel->findChildren<QWidget*>("cartLine");
        ASSERT_EQ(lines.size(), 5);
        if (till.page()->isWideLayout()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return wholeInView(lines.back()); }, 1000)) << "the newest line comes into view";
        } else {
            QTest::mouseClick(till.find<QPushButton>("openCartButton"), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
            QTest::qWait(400); // the sheet rises
        }
        auto* currency = till.find<QComboBox>("paymentCurrency");
        currency->setCurrentIndex(currency->findData("USD"));
        emit currency->activated(currency->currentIndex());
        QApplication::processEvents();

        auto* received = till.find<QLineEdit>("receivedField");
        QTest::mouseClick(received, Qt::LeftButton); // the cashier taps the field, then types
        QApplication::processEvents();
        // Before anything is typed, the change's line says what to ask for in dollars.
        EXPECT_EQ(till.find<QLabel>("change")->text(),
                  QStringLiteral("À payer : ") + till.state().money().amountDueInPaymentCurrency() + QStringLiteral(" USD"));
        const auto top = [&](const char* objectName) { return till.find(objectName)->mapTo(panel, QPoint(0, 0)).y(); };
        const std::vector<const char*> steady{"cartLinesArea", "subtotal", "vatAmount", "total", "receivedField", "change", "payButton"};
        std::vector<int> before;
        for (const char* name : steady)
            before.push_back(top(name));
        for (const char* typed : {"5", "0"}) {
            QTest::keyClicks(received, typed);
            QApplication::processEvents();
            for (size_t i = 0; i < steady.size(); ++i)
                EXPECT_EQ(top(steady[i]), before[i]) << steady[i] << " moved when " << typed << " was typed";
        }
        for (const char* name : {"appliedRate", "receivedEquivalent", "change", "changeEquivalent", "vatAmount"})
            EXPECT_TRUE(till.find(name)->isVisible()) << name;

        EXPECT_EQ(till.app.size(), c.size) << "the panel never pushes the window past the screen";
        int linesInView = 0;
        for (const QWidget* line : lines)
            linesInView += wholeInView(line) ? 1 : 0;
        EXPECT_GE(linesInView, c.linesInView);
        for (const char* name : {"receivedField", "change", "changeEquivalent", "payButton", "total"})
            EXPECT_TRUE(wholeInView(till.find(name))) << name << " is cut";
        EXPECT_TRUE(till.find<QPushButton>("payButton")->isEnabled());
        till.screenshot(c.name);

        // As the panel stands before anyone scrolls it.
        till.find<QScrollArea>("paymentScroll")->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        for (const char* name : {"receivedField", "change", "payButton"})
            EXPECT_TRUE(wholeInView(till.find(name))) << name << " needs scrolling";
    }
}

TEST(TillPageTest, TheSuccessMessageStaysOffThePayButtonOnWideAndNarrowTills)
{
    for (const QSize size : {QSize(800, 600), QSize(1280, 720), QSize(480, 800)}) {
        SCOPED_TRACE(size.width());
        TillWindow till(size);
        till.tapTile(0);
        QWidget* panel = till.find("cartPanel");
        if (!till.page()->isWideLayout()) {
            QTest::mouseClick(till.find<QPushButton>("openCartButton"), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
        }
        QTest::keyClicks(till.find<QLineEdit>("receivedField"), "5000");
        auto* pay = till.find<QPushButton>("payButton");
        const QRect payPlace(pay->mapTo(&till.app, QPoint(0, 0)), pay->size());
        QTest::mouseClick(pay, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return till.app.snackBars().currentText().startsWith("Paiement effectué"); }, 5000));
        const QWidget* bar = till.app.snackBars().currentBar();
        const QRect barPlace(bar->mapTo(&till.app, QPoint(0, 0)), bar->size());
        EXPECT_TRUE(till.app.rect().contains(barPlace));
        if (till.page()->isWideLayout()) {
            EXPECT_FALSE(barPlace.intersects(QRect(panel->mapTo(&till.app, QPoint(0, 0)), panel->size())))
                << "over the cart panel, where the pay button and the change are";
            EXPECT_FALSE(barPlace.intersects(payPlace));
        } else {
            const QWidget* bottomBar = till.find("bottomCartBar");
            EXPECT_FALSE(barPlace.intersects(QRect(bottomBar->mapTo(&till.app, QPoint(0, 0)), bottomBar->size())));
        }
        till.screenshot(size.width() == 1280 ? "till-paid-message-wide" : size.width() == 800 ? "till-paid-message-800" : "till-paid-message-narrow");
    }
}

TEST(TillPageTest, NarrowTillOpensTheCartInASheet)
{
    TillWindow till(QSize(480, 800));
    ASSERT_FALSE(till.page()->isWideLayout());
    EXPECT_FALSE(till.find("cartPanel")->isVisible());
    till.tapTile(1);
    till.tapTile(1);
    EXPECT_EQ(till.find<QLabel>("bottomCartCount")->text(), "1 article(s)");
    EXPECT_EQ(till.find<QLabel>("bottomCartTotal")->text(), "3 000 FC");
    EXPECT_EQ(till.find<QLabel>("cartBadge")->text(), "1");
    till.screenshot("till-narrow");

    QTest::mouseClick(till.find<QPushButton>("openCartButton"), Qt::LeftButton);
    QWidget* sheet = till.find("cartPanel");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 2000));
    auto* received = sheet->findChild<QLineEdit*>("receivedField");
    QTest::keyClicks(received, "3000");
    till.screenshot("till-narrow-sheet");
    QTest::mouseClick(sheet->findChild<QPushButton*>("payButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->isVisible(); }, 5000)); // the sheet closes after the sale
    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 1);
    EXPECT_TRUE(till.find("bottomCartBar")->isVisible());
}

TEST(TillPageTest, CtrlFReachesTheSearchFieldWhereANameAndEnterAddTheProduct)
{
    TillWindow till(QSize(1280, 720));
    QTest::keyClick(till.app.windowHandle(), Qt::Key_F, Qt::ControlModifier); // as the keyboard delivers it
    auto* search = till.find<QLineEdit>("searchField");
    EXPECT_TRUE(search->hasFocus());
    QTest::keyClicks(search, "EAU VIVE"); // as a scanner types it, Enter at once
    QTest::keyClick(search, Qt::Key_Return);
    ASSERT_EQ(till.state().cart().lineCount(), 1);
    EXPECT_EQ(till.state().cart().lines()[0].product.nom, "Eau Vive 1,5 L");
    EXPECT_EQ(search->text(), "");
    EXPECT_TRUE(search->hasFocus()) << "ready for the next product";
}

TEST(TillPageTest, TheLockButtonLocksTheTillUntilTheActiveCashiersCode)
{
    TillWindow till(QSize(1280, 720));
    DBHelper::instance().replaceCaissiers(1, nlohmann::json::array({
        {{"id", 3}, {"nom", "Awa"}, {"pin_salt", "sel"}, {"pin_hash", CaissierService::pinDigest("2468", "sel").toStdString()}, {"actif", 1}},
    }));
    CaissierService::setActiveCaissier(3, "Awa");
    POSHomePage* page = till.page();

    QTest::mouseClick(till.find<QToolButton>("lockButton"), Qt::LeftButton);
    QWidget* lock = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (lock = qobject_cast<CashierLockPage*>(till.app.navigation().top())); }, 2000));
    QTest::keyClick(lock, Qt::Key_Escape); // nothing but the code opens it
    QTest::keyClicks(lock, "1111");
    const auto* error = lock->findChild<QLabel*>("lockError");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !error->text().isEmpty(); }, 5000));
    EXPECT_EQ(till.app.navigation().top(), lock);
    till.screenshot("till-lock");

    QTest::keyClicks(lock, "2468");
    EXPECT_TRUE(QTest::qWaitFor([&] { return till.app.navigation().top() == page; }, 5000));
}

TEST(TillPageTest, ATillClosedWhileLockedOpensLockedUntilTheActiveCashiersCode)
{
    TestPlatform platform;
    prepareMerchant(platform);
    DBHelper::instance().replaceCaissiers(1, nlohmann::json::array({
        {{"id", 3}, {"nom", "Awa"}, {"pin_salt", "sel"}, {"pin_hash", CaissierService::pinDigest("2468", "sel").toStdString()}, {"actif", 1}},
    }));
    CaissierService::setActiveCaissier(3, "Awa");
    const auto lockOf = [](const MyApp& app) { return qobject_cast<CashierLockPage*>(app.navigation().top()); };
    const auto tillOf = [](const MyApp& app) { return qobject_cast<POSHomePage*>(app.navigation().top()); };
    {
        MyApp app;
        showApp(app, QSize(1280, 720));
        ASSERT_TRUE(QTest::qWaitFor([&] { return tillOf(app) && !tillOf(app)->state().isLoading(); }, 5000));
        QTest::mouseClick(app.findChild<QToolButton*>("lockButton"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return lockOf(app); }, 2000));
    } // the window is closed while the till is locked

    for (const bool typeTheCode : {false, true}) {
        SCOPED_TRACE(typeTheCode ? "second start" : "first start");
        platform.reopenPreferences(); // as the process that starts again reads them
        MyApp app;
        showApp(app, QSize(1280, 720));
        CashierLockPage* lock = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (lock = lockOf(app)); }, 5000));
        EXPECT_EQ(lock->findChild<QLabel*>("lockCaissierName")->text(), "Awa");
        ASSERT_EQ(app.navigation().depth(), 2) << "over the till, which stays underneath";
        EXPECT_TRUE(qobject_cast<POSHomePage*>(app.navigation().screens().front()));
        QTest::keyClick(lock, Qt::Key_Escape);
        EXPECT_EQ(lockOf(app), lock);
        if (!typeTheCode)
            continue; // closed again without the code: still locked at the next start
        QTest::keyClicks(lock, "2468");
        EXPECT_TRUE(QTest::qWaitFor([&] { return tillOf(app); }, 5000));
    }

    platform.reopenPreferences();
    EXPECT_FALSE(TillLock::isLocked()) << "the code opened it for good";
    EXPECT_EQ(CaissierService::getActiveCaissier()->nom, "Awa");
}

TEST(TillPageTest, AnOfflineStartWithCashiersButNoneActiveAsksWhoTakesTheTillOverIt)
{
    // Offline the start has nothing to wait for: it asks for the picker while the till is being made.
    TestPlatform platform;
    prepareMerchant(platform);
    DBHelper::instance().replaceCaissiers(1, nlohmann::json::array({
        {{"id", 3}, {"nom", "Awa"}, {"pin_salt", "sel"}, {"pin_hash", CaissierService::pinDigest("2468", "sel").toStdString()}, {"actif", 1}},
    }));
    MyApp app;
    showApp(app, QSize(1280, 720));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.navigation().top()->objectName() == "selectCaissierPage"; }, 5000));
    ASSERT_EQ(app.navigation().depth(), 2);
    EXPECT_TRUE(qobject_cast<POSHomePage*>(app.navigation().screens().front()));
}

TEST(TillPageTest, ATillLockedToACashierWhoCanNoLongerOpenItAsksWhoTakesTheTill)
{
    TestPlatform platform;
    prepareMerchant(platform);
    DBHelper::instance().replaceCaissiers(1, nlohmann::json::array({
        {{"id", 3}, {"nom", "Awa"}, {"pin_salt", "sel"}, {"pin_hash", CaissierService::pinDigest("2468", "sel").toStdString()}, {"actif", 0}},
        {{"id", 4}, {"nom", "Jean"}, {"pin_salt", "sel"}, {"pin_hash", CaissierService::pinDigest("1357", "sel").toStdString()}, {"actif", 1}},
    }));
    CaissierService::setActiveCaissier(3, "Awa"); // deactivated at the back office since she locked it
    TillLock::setLocked(true);
    MyApp app;
    showApp(app, QSize(1280, 720));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.navigation().top()->objectName() == "selectCaissierPage"; }, 5000));
    EXPECT_EQ(app.navigation().depth(), 2);
    EXPECT_FALSE(CaissierService::getActiveCaissier());
    EXPECT_FALSE(TillLock::isLocked());
}

// The connectivity chip says "En ligne" only while the back office answers: after a failed request it
// says that the back office cannot be reached.
TEST(TillPageTest, TheSyncIndicatorAndTheChipShortenTheirTextsBelow500PixelsWide)
{
    struct Case {
        int width;
        const char* pending;
        const char* syncing;
        const char* unreachable;
    };
    for (const Case& c : {Case{450, "3", "Sync...", "Injoignable"},
                          Case{500, "3 non synchronisés", "Synchronisation...", "Back-office injoignable"},
                          Case{1280, "3 non synchronisés", "Synchronisation...", "Back-office injoignable"}}) {
        SCOPED_TRACE(c.width);
        TillWindow till(QSize(c.width, 700));
        auto* indicator = till.find<QPushButton>("syncIndicator");
        ASSERT_TRUE(indicator);
        EXPECT_EQ(indicator->accessibleName(), "À jour");

        till.state().replaceProducts(DBHelper::instance().getProducts(1));
        for (int i = 0; i < 3; ++i) {
            till.state().addToCart(till.state().allProducts().front());
            till.state().setReceivedText("100000");
            till.state().processPayment();
            till.state().removeLine(0);
        }
        till.state().updateSyncStatus();
        QApplication::processEvents();
        EXPECT_EQ(indicator->accessibleName(), c.pending);
        if (c.width == 450)
            till.screenshot("sync_indicator_pending_narrow");
        if (c.width == 1280)
            till.screenshot("sync_indicator_pending_wide");

        // A run in progress: the watch starts one as soon as the machine is online; the back office
        // is out of reach here, so its first attempt keeps it going while the indicator is read.
        till.state().setUploadPause([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        till.platform.connectivity().set(Connectivity::Online);
        ASSERT_TRUE(QTest::qWaitFor([&] { return till.state().isSyncing(); }, 2000));
        EXPECT_EQ(indicator->accessibleName(), c.syncing);
        if (c.width == 1280)
            till.screenshot("sync_indicator_syncing");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !till.state().isSyncing(); }, 20000));
        auto* chip = till.find<QToolButton>("connectivityChip");
        ASSERT_TRUE(chip);
        EXPECT_EQ(chip->accessibleName(), c.unreachable);
        EXPECT_EQ(indicator->accessibleName(), c.pending) << "nothing went";
        if (c.width == 1280)
            till.screenshot("back_office_unreachable");
    }
}

TEST(TillPageTest, TheMenuOpensFromTheTitleBarWithItsEntriesAndClosesBeforeTheSwitchActs)
{
    for (const QSize size : {QSize(1280, 800), QSize(450, 800)}) {
        SCOPED_TRACE(size.width());
        TillWindow till(size);
        auto* menuButton = till.find<QToolButton>("tillMenuButton");
        ASSERT_TRUE(menuButton);
        QTest::mouseClick(menuButton, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return till.page()->drawer()->isOpen(); }, 2000));
        QTest::qWait(300); // the drawer slides in
        till.screenshot(size.width() > 800 ? "menu_open_wide" : "menu_open_narrow");

        EXPECT_TRUE(till.find("signOutEntry"));
        EXPECT_TRUE(till.find("tablesModeSwitch"));
        EXPECT_FALSE(till.find("activityHistoryEntry")) << "automatic activity mode";
        EXPECT_FALSE(till.find("closeActivityEntry")) << "automatic activity mode";
        EXPECT_EQ(till.find<QLabel>("tablesModeSubtitle")->text(), "Désactivé (vente directe)");

        // The switch closes the menu and asks the till, which asks the cashier before changing anything.
        QTest::mouseClick(till.find("tablesModeSwitch"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !till.page()->drawer()->isOpen(); }, 2000));
        EXPECT_FALSE(till.state().tablesModeEnabled()) << "nothing changes before the confirmation";
    }
}

TEST(TillPageTest, TheTablesButtonOpensTheSheetOfStoredOrdersAndSavingAsksForTheServer)
{
    TillWindow till(QSize(1280, 800), [](TestPlatform& platform) {
        platform.preferences().setBool(table_keys::tablesMode(1), true);
        const QDateTime opened(QDate(2025, 3, 5), QTime(19, 5));
        TableDraftService::save(1, {1, QStringLiteral("Awa"), {{1, "Primus 72 cl", 2500, 2}}, opened, opened});
        TableDraftService::save(1, {2, std::nullopt, {{3, "Brochettes de chèvre", 4000, 3}}, opened.addSecs(900), opened});
        TableDraftService::save(1, {3, QStringLiteral("Odiline"), {{5, "Frites", 2000, 1}, {4, "Eau Vive 1,5 L", 1000, 2}},
                                    opened.addSecs(1800), opened});
        TableDraftService::addServer(1, QStringLiteral("Awa"));
        TableDraftService::addServer(1, QStringLiteral("Odiline"));
    });
    auto* tables = till.find<QPushButton>("tablesButton");
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->text(), "Tables (3)");

    QTest::mouseClick(tables, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.find("tablesSheet"); }, 2000));
    QTest::qWait(400); // the sheet rises
    int rows = 0;
    for (auto* row : till.app.findChildren<QPushButton*>("tableRowButton"))
        rows += row->isVisible() ? 1 : 0;
    EXPECT_EQ(rows, 3);
    till.screenshot("tables_sheet_three_open");
    QTest::keyClick(till.find("tablesSheet"), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !till.find("tablesSheet"); }, 2000));

    till.tapTile(0);
    QTest::mouseClick(till.find("saveTableButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.find("serverNameDialog"); }, 2000));
    QTest::qWait(300);
    QStringList chips;
    for (auto* chip : till.app.findChildren<QPushButton*>("serverChip"))
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList{"Awa", "Odiline"}));
    till.screenshot("server_name_dialog");

    QTest::mouseClick(till.app.findChildren<QPushButton*>("serverChip").first(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return TableDraftService::getAll(1).size() == 4; }, 2000));
    EXPECT_EQ(TableDraftService::getAll(1).back().label(), "Table 4 – Awa");
    EXPECT_TRUE(QTest::qWaitFor([&] { return tables->text() == "Tables (4)"; }, 2000));
    EXPECT_TRUE(till.state().cart().isEmpty());
}

TEST(TillPageTest, ScrollingTheGridPaintsOnlyTheStripThatComesInOnNarrowAndWideTills)
{
    // Nothing the selling screen lays over or around the grid (the pull indicator, the drawer, the
    // message bars, the bottom bar) makes Qt repaint the whole grid at each step of a scroll.
    for (const QSize size : {QSize(450, 800), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        TillWindow till(size, [](TestPlatform&) {
            std::vector<ProductModel> more;
            for (int id = 10; id < 70; ++id)
                more.push_back(product(id, "Jus de fruits frais", "Jus", 1500, 10));
            DBHelper::instance().insertProducts(more);
        });
        QWidget* viewport = till.grid()->viewport();
        ASSERT_GT(till.grid()->verticalScrollBar()->maximum(), 200);
        till.app.repaint(); // what the start has still to draw is drawn now: only the scroll is recorded
        PaintRecorder recorder;
        viewport->installEventFilter(&recorder);
        for (const int step : {1, 2, 3}) {
            SCOPED_TRACE(step);
            recorder.painted = QRegion();
            till.grid()->verticalScrollBar()->setValue(90 * step);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.painted.isEmpty(); }, 1000));
            QTest::qWait(20);
            EXPECT_EQ(recorder.painted, QRegion(0, viewport->height() - 90, viewport->width(), 90));
        }
        viewport->removeEventFilter(&recorder);
    }
}

TEST(TillPageTest, PullingTheNarrowGridDownPastTheThresholdAsksForASynchronisation)
{
    TillWindow till(QSize(450, 800));
    QWidget* viewport = till.grid()->viewport();
    auto* pull = till.grid()->findChild<PullToRefresh*>("pullToRefresh");
    ASSERT_TRUE(pull);
    QSignalSpy asked(pull, &PullToRefresh::refreshRequested);
    auto drag = [&](int distance) {
        const QPointF from(viewport->width() / 2.0, 40);
        const QPointF to = from + QPointF(0, distance);
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &move);
        QApplication::sendEvent(viewport, &release);
    };

    drag(PullToRefresh::kThreshold / 2);
    EXPECT_EQ(asked.count(), 0) << "a short pull lets go";
    drag(PullToRefresh::kThreshold + 20);
    EXPECT_EQ(asked.count(), 1);
    // Offline: the quick synchronisation says so, and the indicator stops spinning.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pull->isRefreshing(); }, 2000));
    EXPECT_TRUE(till.state().cart().isEmpty()) << "the pull is not a tap on the tile under it";

    till.app.resize(1280, 800); // the wide layout has no pull
    QApplication::processEvents();
    drag(PullToRefresh::kThreshold + 20);
    EXPECT_EQ(asked.count(), 1);
}

namespace {

// What the till's screen looked like when it was first painted: whether the narrow layout's bottom
// bar was up, and how far down the grid reached.
class FirstPaintRecorder : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* page = qobject_cast<POSHomePage*>(watched);
        if (page && event->type() == QEvent::Paint && !painted) {
            painted = true;
            bottomBarShown = page->findChild<BottomCartBar*>()->isVisible();
            const QWidget* grid = page->findChild<ProductGridView*>(QStringLiteral("productGrid"));
            gridBottom = grid->mapTo(page, QPoint(0, grid->height())).y();
            pageHeight = page->height();
        }
        return false;
    }
    bool painted = false;
    bool bottomBarShown = false;
    int gridBottom = 0;
    int pageHeight = 0;
};

} // namespace

TEST(TillPageTest, TheFirstFrameOfAWideTillAlreadyHasItsFinalLayout)
{
    // Decided on the size of a page not yet placed, a wide till drew its first frame with the narrow
    // layout's bottom bar taking room under the grid, then moved everything.
    FirstPaintRecorder recorder;
    QCoreApplication::instance()->installEventFilter(&recorder);
    TillWindow till(QSize(1280, 720));
    QCoreApplication::instance()->removeEventFilter(&recorder);
    ASSERT_TRUE(recorder.painted);
    EXPECT_FALSE(recorder.bottomBarShown);
    EXPECT_EQ(recorder.gridBottom, recorder.pageHeight);
}

TEST(TillPageTest, TabGoesThroughTheSellingScreenInReadingOrder)
{
    // The chips and the cart's lines are made after the rest of the screen: Tab still reads them in
    // their place, between the search and the grid, and between the lines' area and the payment.
    TillWindow till(QSize(1280, 720));
    till.tapTile(0);
    QApplication::processEvents();
    till.tapTile(3); // a second line, its row made by a later change of the cart
    QTest::keyClicks(till.find("receivedField"), "5000"); // the pay button takes the focus once enabled
    QApplication::processEvents();
    QWidget* start = till.find("searchField");
    start->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int step = 0; step < 60; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused || (step > 0 && focused == start))
            break;
        QString name = focused->objectName();
        if (const auto* row = qobject_cast<CartLineRow*>(focused->parentWidget()))
            name += QLatin1Char('#') + QString::number(row->index());
        visited << name;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList expected = {
        "searchField", "categoryStrip", "categoryChipAll", "categoryChip", "categoryChip", "categoryChip",
        "categoryChip", "categoryChip", "productGrid", "cartLinesArea", "cartLineMinus#0", "cartLinePlus#0",
        "cartLinePrice#0", "cartLineRemove#0", "cartLineMinus#1", "cartLinePlus#1", "cartLinePrice#1",
        "cartLineRemove#1", "paymentScroll", "cashMode", "receivedField", "paymentCurrency",
        "payButton", "tillMenuButton", "lockButton", "syncIndicator"};
    EXPECT_EQ(visited, expected) << visited.join(QStringLiteral(" > ")).toStdString();
}
