// The side drawer, the app bar's title and trailing room, and icons drawn at the screen's ratio.

#include "ui/app_bar.h"
#include "ui/drawer_host.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "window_fixture.h"

#include <QImage>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>

namespace {

// A till screen pushed on the window's stack with a drawer holding three menu buttons, each named
// after its label so that tests can find it.
struct TillWithDrawer {
    explicit TillWithDrawer(UiWindow& ui) : till(ui.push("till"))
    {
        auto* menu = new QWidget;
        auto* layout = new QVBoxLayout(menu);
        for (const char* entry : {"Ventes du jour", "Rapport situation", "Paramètres"}) {
            auto* button = new QPushButton(QString::fromUtf8(entry));
            button->setObjectName(QString::fromUtf8(entry));
            layout->addWidget(button);
        }
        // The drawer is built on the till screen and takes the menu widget as its panel content.
        drawer = new DrawerHost(till, menu);
    }
    QWidget* till;
    DrawerHost* drawer;
};

} // namespace

TEST(DrawerHostTest, OpensFromCodeAndClosesWithEscapeTheScrimOrItsScreen)
{
    UiWindow ui(480, 800);
    TillWithDrawer till(ui);
    // Counts closed signals, and each of the three closing paths below must emit one.
    int closedSignals = 0;
    QObject::connect(till.drawer, &DrawerHost::closed, [&] { ++closedSignals; });

    till.drawer->open();
    ASSERT_TRUE(till.drawer->isVisible());
    // In a window 800 pixels high, the panel is anchored at the left edge, 304 pixels wide and
    // full height.
    EXPECT_EQ(till.drawer->panel()->geometry(), QRect(0, 0, 304, 800));
    QTest::mouseClick(till.drawer->panel(), Qt::LeftButton, {}, QPoint(100, 700));
    EXPECT_TRUE(till.drawer->isOpen()) << "a tap inside the panel keeps it open";
    // The point (400, 400) lies beyond the 304-pixel panel, on the scrim, so this tap closes the
    // drawer.
    QTest::mouseClick(till.drawer, Qt::LeftButton, {}, QPoint(400, 400));
    EXPECT_FALSE(till.drawer->isOpen());

    till.drawer->open();
    // Escape goes to the focused widget, and the open drawer takes it, so the stack keeps the till
    // screen.
    QTest::keyClick(ui.focus(), Qt::Key_Escape);
    EXPECT_FALSE(till.drawer->isOpen());
    EXPECT_EQ(ui.stack->top(), till.till) << "Escape closed the drawer, not the screen";

    till.drawer->open();
    // Replacing the whole stack closes the drawer too, which gives the third closed signal.
    ui.stack->replaceAll(makeScreen("login"));
    EXPECT_FALSE(till.drawer->isOpen());
    EXPECT_EQ(closedSignals, 3);
}

TEST(DrawerHostTest, OpenDrawerHoldsTheKeyboard)
{
    UiWindow ui(1280, 720);
    TillWithDrawer till(ui);
    int shortcutFired = 0;
    // An F2 shortcut on the till screen shows whether keys reach the screen under the drawer.
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F2), till.till);
    QObject::connect(shortcut, &QShortcut::activated, [&] { ++shortcutFired; });
    // Focus is put on a till button first, so that its return can be checked after the drawer
    // closes.
    till.till->findChild<QPushButton*>("tillButton0")->setFocus();

    till.drawer->open();
    // Five Tab presses over three buttons never leave the panel, so focus wraps inside it instead
    // of reaching the till.
    for (int press = 0; press < 5; ++press) {
        QTest::keyClick(ui.focus(), Qt::Key_Tab);
        EXPECT_TRUE(till.drawer->panel()->isAncestorOf(ui.focus()));
    }
    QTest::keyClick(ui.focus(), Qt::Key_F2);
    EXPECT_EQ(shortcutFired, 0);
    // Closing hands focus back to the widget that had it before opening, and the shortcut then
    // fires exactly once.
    till.drawer->close();
    EXPECT_EQ(ui.focus(), till.till->findChild<QPushButton*>("tillButton0"));
    QTest::keyClick(ui.focus(), Qt::Key_F2);
    EXPECT_EQ(shortcutFired, 1);
}

TEST(AppBarTest, LongTitleIsCutWithAnEllipsisAndTrailingWidgetsKeepTheirRoom)
{
    UiWindow ui(480, 800);
    QWidget* till = ui.push("till");
    // A title far too long for a 480-pixel bar forces the label to be cut.
    const QString name = "Snack-Bar Le Baobab Doré, avenue du Commerce, Gombe, Kinshasa";
    auto* bar = new AppBar(name);
    auto* chip = new QLabel("Hors ligne");
    chip->setObjectName("connectivityChip");
    auto* sync = new QLabel("3");
    sync->setObjectName("syncIndicator");
    bar->addTrailingWidget(chip);
    bar->addTrailingWidget(sync);
    bar->addAction("lockButton", "lock", "Verrouiller la caisse");
    bar->menuButton();
    // The bar is inserted at the top of the till screen's vertical layout, and the one-millisecond
    // wait lets the layout run.
    static_cast<QVBoxLayout*>(till->layout())->insertWidget(0, bar);
    QTest::qWait(1);

    auto* title = bar->findChild<ElidedLabel*>("appBarTitle");
    EXPECT_EQ(bar->title(), name);
    // The shown text ends with the ellipsis character (U+2026), while the bar still reports the
    // full title.
    EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
    EXPECT_LE(title->geometry().right(), chip->geometry().left());
    EXPECT_TRUE(chip->isVisible() && sync->isVisible());
    // Trailing widgets keep their preferred width and their adding order, and the title gives up
    // room instead.
    EXPECT_EQ(chip->width(), chip->sizeHint().width()) << "the chip is not squeezed by the title";
    EXPECT_LT(chip->geometry().left(), sync->geometry().left());
    EXPECT_LE(bar->findChild<QToolButton*>("lockButton")->geometry().right(), bar->width());
    EXPECT_FALSE(bar->findChild<QToolButton*>("backButton")->isVisible());

    // A short title is shown whole, with no ellipsis.
    bar->setTitle("Kin");
    EXPECT_EQ(title->text(), "Kin");
}

TEST(IconsTest, GlyphIsDrawnAtTheScreensPixelRatioNotScaledFromAnotherOne)
{
    const QIcon lock = icons::icon("lock", Qt::white);
    // Covers whole and fractional ratios: each pixmap has the rounded device size and carries the
    // ratio, so 24 at 1.25 gives 30 by 30.
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QPixmap shown = lock.pixmap(QSize(24, 24), ratio);
        EXPECT_EQ(shown.size(), (QSizeF(24, 24) * ratio).toSize());
        EXPECT_DOUBLE_EQ(shown.devicePixelRatio(), ratio);

        // The same glyph drawn straight at that many device pixels.
        const int side = qRound(24 * ratio);
        // The reference draws the glyph straight at the device size, with the icon font sized to
        // that side, so any rescaling from another ratio would differ pixel for pixel.
        QImage direct(side, side, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::transparent);
        QPainter painter(&direct);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(icons::font(side));
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, icons::glyph("lock"));
        painter.end();
        // The pixmap's image is converted to the reference's format so that the comparison rests
        // on the pixels.
        EXPECT_EQ(shown.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), direct);
    }
    // At the same size and ratio, the disabled mode must give pixels different from the normal
    // mode.
    EXPECT_NE(icons::pixmap("lock", Qt::white, QSize(24, 24), 1.5).toImage(),
              icons::pixmap("lock", Qt::white, QSize(24, 24), 1.5, QIcon::Disabled).toImage())
        << "a disabled action is drawn faded";
}
