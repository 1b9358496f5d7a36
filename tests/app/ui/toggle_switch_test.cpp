// The on/off switch of the menu and the settings: it flips on a tap anywhere on it and on Space, and
// shows where it stands with a knob at the track's right (on) or left (off).

#include "ui/theme.h"
#include "ui/toggle_switch.h"

#include "support/screenshot.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Where the knob is, read from the picture: the light pixels of the track's left and right halves.
enum class Knob { Left, Right, None };

Knob knobOf(ToggleSwitch& toggle, qreal ratio = 1.0)
{
    QImage picture(toggle.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(theme::navyRaised);
    toggle.render(&picture);
    const QRect track = toggle.trackRect().toAlignedRect();
    int left = 0;
    int right = 0;
    for (int y = track.top(); y <= track.bottom(); ++y)
        for (int x = track.left(); x <= track.right(); ++x) {
            const QColor c = picture.pixelColor(QPoint(x, y) * ratio);
            if (c.lightness() > 170) // the knob is white or light grey; the tracks are dark or blue
                (x < track.center().x() ? left : right) += 1;
        }
    const int knobArea = int(0.5 * track.height() * track.height() * 0.4); // a good part of a disc
    if (std::max(left, right) < knobArea)
        return Knob::None;
    return right > left ? Knob::Right : Knob::Left;
}

} // namespace

TEST(ToggleSwitchTest, TapsAndSpaceFlipItAndTheKnobShowsWhereItStands)
{
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* bare = new ToggleSwitch;
    auto* named = new ToggleSwitch(QStringLiteral("Activer TVA"));
    layout->addWidget(bare);
    layout->addWidget(named);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    for (ToggleSwitch* toggle : {bare, named}) {
        SCOPED_TRACE(toggle->text().toStdString());
        EXPECT_GE(toggle->height(), theme::kTouchTarget);
        EXPECT_GE(toggle->width(), theme::kTouchTarget);
        QSignalSpy toggled(toggle, &ToggleSwitch::toggled);
        EXPECT_FALSE(toggle->isChecked());
        for (qreal ratio : {1.0, 1.25, 2.0})
            EXPECT_EQ(knobOf(*toggle, ratio), Knob::Left) << ratio;

        QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->rect().topLeft() + QPoint(4, 4)); // its far corner
        EXPECT_TRUE(toggle->isChecked());
        for (qreal ratio : {1.0, 1.25, 2.0})
            EXPECT_EQ(knobOf(*toggle, ratio), Knob::Right) << ratio;

        toggle->setFocus(Qt::TabFocusReason);
        QTest::keyClick(toggle, Qt::Key_Space);
        EXPECT_FALSE(toggle->isChecked());
        EXPECT_EQ(toggled.count(), 2);
    }
    // Screen readers and other assistive tools see a named, checkable control they can flip.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(named);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Activer TVA");
    EXPECT_TRUE(accessible->state().checkable);
    ASSERT_TRUE(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(named->isChecked());
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_GT(named->width(), bare->width()) << "the text is part of the target";

    screenshots::save(window, "toggle_switches");
}
