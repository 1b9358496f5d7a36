#pragma once
// Plain-text labels the screens build again and again.

#include <QFont>
#include <QString>

class QLabel;

namespace ui {

// A plain-text label in `font` that lets clicks through to what lies under it (a row, a button).
QLabel* passiveLabel(const QString& objectName, const QFont& font, const QString& text = {});

// A plain-text label, centred and wrapping, in the theme's font of `size` and `weight`.
QLabel* centredLabel(const QString& objectName, const QString& text, int size, QFont::Weight weight = QFont::Normal);

} // namespace ui
