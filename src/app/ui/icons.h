#pragma once
// Material icons by their usual names ("content_copy", "delete", "lock"...), drawn with the bundled
// Material icon font. An unknown name draws nothing and is reported once on the console.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace icons {

// The glyph of `name` in the icon font, or an empty text.
QString glyph(const QString& name);
QFont font(int pixelSize);
QIcon icon(const QString& name, const QColor& color = Qt::white, int pixelSize = 24);

} // namespace icons
