/*
 * Builds an unparented tool button with a 24-pixel icon; the caller takes ownership, usually by
 * adding it to a layout.
 */
#include "ui/icon_button.h"

#include "ui/icons.h"

#include <QToolButton>

namespace ui {

QToolButton* iconButton(const QString& objectName, const QString& iconName, const QString& tooltip)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(icons::icon(iconName));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace ui
