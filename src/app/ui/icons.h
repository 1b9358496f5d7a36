#pragma once
// Material icons by their usual names ("content_copy", "delete", "lock"...), drawn with the bundled
// Material icon font. An unknown name draws nothing and is reported once on the console.
//
// An icon is drawn when it is asked for, at the size and device pixel ratio of the screen it shows on
// (125 %, 150 %, 200 %...), so it stays sharp: no bitmap made for another ratio is scaled.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

namespace icons {

// The glyph of `name` in the icon font, or an empty text.
QString glyph(const QString& name);
QFont font(int pixelSize);
QIcon icon(const QString& name, const QColor& color = Qt::white, int pixelSize = 24);
// The glyph drawn into a pixmap of `logicalSize` at `devicePixelRatio`.
QPixmap pixmap(const QString& name, const QColor& color, QSize logicalSize, qreal devicePixelRatio,
               QIcon::Mode mode = QIcon::Normal);

} // namespace icons
