/*
 * Lets QComboBox paint the box, then draws an icon-font arrow centred on the square the style
 * reserves for the arrow button. The arrow pixmap is cached and drawn again only when its colour,
 * enabled state or pixel ratio changes.
 */
#include "ui/drop_down_box.h"

#include "ui/icons.h"

#include <QPainter>
#include <QStyleOptionComboBox>

namespace ui {

namespace {

constexpr int kArrowSize = 24;

} // namespace

DropDownBox::DropDownBox(QWidget* parent) : QComboBox(parent)
{
    setProperty("glyphArrow", true);
}

QRect DropDownBox::arrowRect() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect button = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    QRect arrow(0, 0, kArrowSize, kArrowSize);
    // Centring on the style's button rectangle keeps the 24-pixel arrow in the middle of a taller
    // or wider button.
    arrow.moveCenter(button.center());
    return arrow;
}

void DropDownBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    const QColor colour = palette().color(QPalette::Text);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const qreal ratio = devicePixelRatioF();
    // The key joins the colour's hex ARGB, n or d for the mode, and the ratio: white and enabled
    // at 150 % gives "ffffffffn1.5", so any change in one of the three draws the arrow again.
    const QString key = QString::number(colour.rgba(), 16) + QLatin1Char(mode == QIcon::Normal ? 'n' : 'd')
        + QString::number(ratio);
    if (key != arrowKey_) {
        arrow_ = icons::pixmap(QStringLiteral("arrow_drop_down"), colour, QSize(kArrowSize, kArrowSize), ratio, mode);
        arrowKey_ = key;
    }
    // The painter opens after the base paint, so the arrow lands on top of the box.
    QPainter painter(this);
    painter.drawPixmap(arrowRect().topLeft(), arrow_);
}

} // namespace ui
