#pragma once
// The round icon button of the bars and rows: a 24-pixel icon, its tooltip, the pointing hand.

#include <QString>

class QToolButton;

namespace ui {

QToolButton* iconButton(const QString& objectName, const QString& iconName, const QString& tooltip);

} // namespace ui
