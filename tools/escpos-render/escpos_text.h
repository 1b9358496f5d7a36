#pragma once
// A ticket as plain text, one printed line per text line, placed in the paper's width as the printer
// aligns it. Images show as "[image W x H]", QR symbols as "[QR: data]", cuts as "[cut]". Character
// size and emphasis do not show; a double-width line takes twice its length in the alignment.

#include "escpos_document.h"

#include <QString>

namespace escpos_render {

QString renderText(const EscPosDocument& document);

} // namespace escpos_render
