#pragma once
// A ticket drawn as the paper would come out: one pixel a printer dot, the standard 12 × 24 dot
// character cell (scaled for double width and height, bold drawn bold), rasters dot for dot, QR symbols
// encoded again from their stored data, and a dashed line where the paper is cut. Needs a
// QGuiApplication for the fonts.

#include "escpos_document.h"

#include <QImage>

namespace escpos_render {

// A null image when the ticket is too long to draw (over 25 m of paper).
QImage renderImage(const EscPosDocument& document);

} // namespace escpos_render
