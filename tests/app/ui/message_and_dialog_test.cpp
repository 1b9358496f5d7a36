// Message bars and modal dialogs of the window.

#include "ui/modal_overlay.h"
#include "ui/snack_bar_host.h"
#include "ui/window_dialog_host.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// A shown 800 by 600 widget that hosts the bars and dialogs; its size bounds the positions checked
// below.
struct Window {
    Window()
    {
        area.resize(800, 600);
        area.show();
    }
    QWidget area;
};

// Returns the first visible descendant of type T with the given object name, or null, skipping
// hidden widgets with the same name.
template <typename T>
T* findVisible(QWidget& area, const char* name)
{
    for (T* widget : area.findChildren<T*>(QString::fromLatin1(name))) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

TEST(SnackBarHostTest, TimedMessageGoesAwayAndANewOneReplacesIt)
{
    Window window;
    SnackBarHost bars(&window.area);
    SnackBarRequest timed;
    timed.text = "Vente enregistrée";
    // A 30 ms duration lets the bar leave well within the two-second wait below.
    timed.duration = std::chrono::milliseconds(30);
    bars.showSnackBar(timed);
    EXPECT_EQ(bars.currentText(), "Vente enregistrée");
    EXPECT_LE(bars.geometry().bottom(), window.area.height()) << "the bar sits inside the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bars.isShowingMessage(); }, 2000));

    // Markup passed to showMessage is shown literally, because the text label uses the plain
    // format.
    bars.showMessage("<b>pas du HTML</b>");
    EXPECT_EQ(bars.findChild<QLabel*>("snackBarText")->textFormat(), Qt::PlainText);
}

TEST(SnackBarHostTest, MessageThatStaysOutlivesTheTimerOfTheOneItReplaced)
{
    Window window;
    SnackBarHost bars(&window.area);
    SnackBarRequest timed;
    timed.text = "bref";
    // The first message's 20 ms timer is still running when the staying message replaces it, and
    // after 80 ms the staying text must remain.
    timed.duration = std::chrono::milliseconds(20);
    bars.showSnackBar(timed);

    bool acted = false;
    SnackBarRequest staying;
    staying.text = "Impression échouée";
    staying.untilDismissed = true;
    staying.actionLabel = "Réessayer";
    staying.action = [&] { acted = true; };
    bars.showSnackBar(staying);
    QTest::qWait(80);
    EXPECT_EQ(bars.currentText(), "Impression échouée");

    // The action button runs the callback and dismisses the bar.
    QTest::mouseClick(bars.findChild<QPushButton*>("snackBarAction"), Qt::LeftButton);
    EXPECT_TRUE(acted);
    EXPECT_FALSE(bars.isShowingMessage());
}

TEST(WindowDialogHostTest, ConfirmAnswersWithTheButtonChosenAndDismissIsCancel)
{
    Window window;
    WindowDialogHost dialogs(&window.area);

    // The brace list fills the title, the text, the confirm label, the cancel label and a fifth
    // flag, in that order.
    auto confirmed = dialogs.confirm({"Annuler la vente ?", "Cette action est définitive.", "Oui", "Non", true});
    QPushButton* yes = findVisible<QPushButton>(window.area, "dialogConfirm");
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->text(), "Oui");
    QTest::mouseClick(yes, Qt::LeftButton);
    // QCoro::waitFor runs the event loop until the task finishes and returns its result.
    EXPECT_TRUE(QCoro::waitFor(confirmed));

    // With only a title and a text, Escape on the overlay dismisses it, and the task yields false,
    // as a cancel would.
    auto dismissed = dialogs.confirm({"Titre", "Texte"});
    auto* overlay = window.area.findChild<ModalOverlay*>("dialog");
    ASSERT_NE(overlay, nullptr);
    QTest::keyClick(overlay, Qt::Key_Escape);
    EXPECT_FALSE(QCoro::waitFor(dismissed));
}

TEST(WindowDialogHostTest, BottomSheetEndsWithTheValueItsContentGives)
{
    Window window;
    WindowDialogHost dialogs(&window.area);
    auto* content = new QPushButton("Table 3");
    // The content ends the sheet itself by passing 3 to ModalOverlay::closeWith, and that value
    // becomes the sheet's result.
    QObject::connect(content, &QPushButton::clicked, content, [content] { ModalOverlay::closeWith(content, 3); });

    auto chosen = dialogs.showBottomSheet(content, 0.8);
    auto* sheet = window.area.findChild<ModalOverlay*>("bottomSheet");
    ASSERT_NE(sheet, nullptr);
    // A fraction of 0.8 of the 600-pixel area caps the panel at 480 pixels, and the panel sits on
    // the area's bottom edge (last row 599).
    EXPECT_LE(sheet->panel()->height(), 480);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), window.area.height() - 1);
    QTest::mouseClick(content, Qt::LeftButton);
    EXPECT_EQ(QCoro::waitFor(chosen).toInt(), 3);
}
