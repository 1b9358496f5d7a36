/*
 * Links each widget after the previous one in turn, starting from `after`; an empty list returns
 * `after` unchanged.
 */
#include "ui/tab_order.h"

#include <QWidget>

namespace ui {

QWidget* chainTabOrder(QWidget* after, const QList<QWidget*>& widgets)
{
    QWidget* previous = after;
    for (QWidget* widget : widgets) {
        QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    return previous;
}

} // namespace ui
