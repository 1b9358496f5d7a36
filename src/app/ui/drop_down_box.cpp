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
    arrow.moveCenter(button.center());
    return arrow;
}

void DropDownBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    const QPixmap arrow = icons::pixmap(QStringLiteral("arrow_drop_down"), palette().color(QPalette::Text),
                                        QSize(kArrowSize, kArrowSize), devicePixelRatioF(), mode);
    painter.drawPixmap(arrowRect().topLeft(), arrow);
}

} // namespace ui
