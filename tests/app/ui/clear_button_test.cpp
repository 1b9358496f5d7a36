// The cross at the end of the till's search and amount fields: shown only while there is text, inside
// the field under the till's style, and a tap empties the field the way typing would, so that whoever
// listens to the typing hears it.

#include "ui/clear_button.h"
#include "ui/theme.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

QToolButton* buttonOf(QLineEdit& field, QAction* action)
{
    for (QToolButton* button : field.findChildren<QToolButton*>()) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

} // namespace

TEST(ClearButtonTest, ShowsWhileThereIsTextAndATapEmptiesTheFieldAsTypingWould)
{
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QLineEdit field;
    field.resize(300, field.sizeHint().height());
    QAction* clear = ui::addClearButton(&field);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QToolButton* button = buttonOf(field, clear);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());

    QTest::keyClicks(&field, "12,5");
    EXPECT_TRUE(button->isVisible());
    // Whole inside the field, at its right end (the style's round buttons are bigger than a field).
    EXPECT_TRUE(field.rect().contains(button->geometry())) << button->geometry().x() << "," << button->geometry().y()
                                                           << " " << button->width() << "x" << button->height();
    EXPECT_GT(button->geometry().left(), field.width() / 2);

    QSignalSpy edited(&field, &QLineEdit::textEdited);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(field.text().isEmpty());
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), QString());
    EXPECT_FALSE(button->isVisible());

    // Text set by the program shows the cross too; emptied by the program, it goes.
    field.setText(QStringLiteral("Primus"));
    EXPECT_TRUE(button->isVisible());
    field.clear();
    EXPECT_FALSE(button->isVisible());
    EXPECT_EQ(edited.size(), 1);
}

TEST(ClearButtonTest, AFingerGetsTheWholeEndOfTheFieldAndTheTextStopsBeforeIt)
{
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QLineEdit field;
    field.resize(300, field.sizeHint().height());
    ui::addClearButton(&field);
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    const int middle = field.height() / 2;
    const int zoneStart = field.width() - theme::kTouchTarget;

    // A long text ends before the cross's end of the field, the cursor with it.
    QTest::keyClicks(&field, "Brochettes de chevre grillees au feu de bois, frites et salade");
    field.setFocus(); // the field scrolls its text to the cursor
    QApplication::processEvents();
    EXPECT_LE(field.inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), zoneStart);

    // Just before that end, a tap places the cursor; within it, a tap empties the field.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(zoneStart - 12, middle));
    EXPECT_FALSE(field.text().isEmpty());
    QSignalSpy edited(&field, &QLineEdit::textEdited);
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(zoneStart + 8, middle));
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(edited.size(), 1);

    // Empty, the field's end is the field's again: a tap there only gives it the cursor.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(zoneStart + 8, middle));
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(edited.size(), 1);
}
