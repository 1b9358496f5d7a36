// The drop-down box of a style sheet with rounded corners: its arrow drawn inside the box, in the
// box's text colour, and nothing square left over the rounded corner (Qt's own arrow button was drawn
// there, with a frame of its own, or not at all once the button was styled).

#include "ui/drop_down_box.h"
#include "ui/theme.h"

#include "support/colour_match.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QColor kBackground(0x0B, 0x23, 0x40);
const QColor kBox(0x0F, 0x30, 0x56);

int whitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) > 200 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(DropDownBoxTest, DrawsItsArrowInsideTheRoundedBoxAndNothingOverItsCorners)
{
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QWidget parent;
    parent.setStyleSheet(QStringLiteral("QWidget { background: %1; } QComboBox { min-height: 44px; padding: 0 12px; "
                                        "border-radius: 8px; border: 1px solid #3A5A80; background: %2; color: white; }")
                             .arg(kBackground.name(), kBox.name()));
    auto* box = new ui::DropDownBox;
    box->addItem(QStringLiteral("CDF (FC)"));
    box->addItem(QStringLiteral("USD ($)"));
    auto* layout = new QVBoxLayout(&parent);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(box);
    parent.resize(220, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

    // Taken from the parent, as the screen shows it: what is behind the box's corners included.
    const QImage drawn = parent.grab(box->geometry()).toImage();
    const QRect arrow = box->arrowRect();
    ASSERT_TRUE(box->rect().adjusted(1, 1, -1, -1).contains(arrow)) << arrow.x() << "," << arrow.y();
    EXPECT_GT(arrow.left(), box->width() / 2);
    EXPECT_GT(whitePixels(drawn, arrow), 10);

    // The rounded corners show what is behind the box; just inside them, the box's own colour.
    const int right = box->width() - 1;
    const int bottom = box->height() - 1;
    for (const QPoint corner : {QPoint(right, 0), QPoint(right, bottom), QPoint(0, 0), QPoint(0, bottom)})
        EXPECT_TRUE(nearColour(drawn.pixelColor(corner), kBackground)) << corner.x() << "," << corner.y() << " "
                                                                 << drawn.pixelColor(corner).name().toStdString();
    EXPECT_TRUE(nearColour(drawn.pixelColor(right - 4, box->height() / 4), kBox))
        << drawn.pixelColor(right - 4, box->height() / 4).name().toStdString();

    // Disabled, the arrow stays, dimmed.
    box->setEnabled(false);
    const QImage disabled = parent.grab(box->geometry()).toImage();
    EXPECT_EQ(whitePixels(disabled, arrow), 0);
    EXPECT_GT(qGray(disabled.pixel(arrow.center())), qGray(kBox.rgb()) + 10);
}
