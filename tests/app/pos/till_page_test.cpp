// The selling screen in the real application root: taps on tiles, the cart panel beside the grid on a
// wide window and in a sheet on a narrow one, the pay button and the keyboard.

#include "database/db_helper.h"
#include "main.h"
#include "pos/pos_home_page.h"
#include "pos/pos_home_state.h"
#include "pos/till_product_grid.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar_host.h"
#include "ui/theme.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

// The till opened by the session gate, offline, in a window of the given size.
struct TillWindow {
    explicit TillWindow(QSize size)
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
        app.resize(size);
        app.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&app));
        app.activateWindow(); // shortcuts need the active window
        QApplication::setActiveWindow(&app);
        EXPECT_TRUE(QTest::qWaitFor([&] { return page() && !page()->state().isLoading(); }, 5000));
        QApplication::processEvents();
    }
    POSHomePage* page() { return qobject_cast<POSHomePage*>(app.navigation().top()); }
    POSHomePageState& state() { return page()->state(); }
    template <typename T = QWidget>
    T* find(const char* objectName) { return app.findChild<T*>(QString::fromLatin1(objectName)); }
    TillProductGrid* grid() { return find<TillProductGrid>("productGrid"); }
    void tapTile(int position)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->tileRect(position).center());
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
    const QRect tile = till.grid()->tileRect(0);
    ASSERT_TRUE(tile.isValid());
    for (int i = 0; i < 3; ++i)
        till.tapTile(0);
    ASSERT_EQ(till.state().cart().lineCount(), 1);
    EXPECT_EQ(till.state().cart().lines()[0].quantity, 3);
    EXPECT_EQ(till.state().cart().lines()[0].product.nom, "Primus 72 cl");
    QApplication::processEvents();

    const auto* quantity = till.find<QLabel>("cartLineQuantity");
    ASSERT_TRUE(quantity && quantity->isVisible());
    EXPECT_EQ(quantity->text(), "3");
    // The orange badge is painted in the tile's top-right corner.
    QApplication::processEvents();
    const QImage picture = till.grid()->viewport()->grab(tile).toImage();
    const QColor badge = picture.pixelColor(picture.width() - 11 - 23, 23);
    EXPECT_GT(badge.red(), 200);
    EXPECT_LT(badge.blue(), 80);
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
    QTest::keyClicks(received, "5000");
    EXPECT_EQ(till.find<QLabel>("change")->text(), "Monnaie à rendre : 1 000 FC");
    EXPECT_TRUE(pay->isEnabled());
    till.screenshot("till-wide-payment");
    QTest::keyClick(received, Qt::Key_Return); // Enter pays
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.platform.rawPrinting().jobs.size() == 1; }, 5000));
    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 1);
    EXPECT_TRUE(till.state().cart().isEmpty());
    EXPECT_EQ(received->text(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return till.app.snackBars().currentText() == "Paiement effectué ✔ "; }, 5000));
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

TEST(TillPageTest, CtrlFReachesTheSearchField)
{
    TillWindow till(QSize(1280, 720));
    QTest::keyClick(till.app.windowHandle(), Qt::Key_F, Qt::ControlModifier); // as the keyboard delivers it
    EXPECT_TRUE(till.find("searchField")->hasFocus());
}
