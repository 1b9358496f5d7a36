/*
 * Turns a parsed ticket into plain text, one line per block, each ending in a newline. placed()
 * indents text lines and the tags for images and QR symbols, using their column width and
 * alignment; cuts stay flush left.
 */
#include "escpos_text.h"

namespace escpos_render {
namespace {

QString placed(const QString& content, int columns, Alignment alignment, int charsPerLine)
{
    // An empty line stays empty, with no indent.
    if (content.isEmpty())
        return content;
    const int room = std::max(0, charsPerLine - columns);
    // For example, on a 32-character line, 10 centred columns give 11 spaces of indent; content
    // wider than the line gets none.
    const int indent = alignment == Alignment::Center ? room / 2 : alignment == Alignment::Right ? room : 0;
    return QString(indent, u' ') + content;
}

QString textOf(const PrintedBlock& block, int charsPerLine)
{
    if (const auto* line = std::get_if<TextLine>(&block))
        return placed(line->text(), line->columns(), line->alignment, charsPerLine);
    if (const auto* image = std::get_if<BitImage>(&block)) {
        const QString tag = QStringLiteral("[image %1 x %2]").arg(image->width).arg(image->height);
        return placed(tag, static_cast<int>(tag.size()), image->alignment, charsPerLine);
    }
    if (const auto* symbol = std::get_if<QrSymbol>(&block)) {
        // The QR data is read as Latin-1, one character per byte.
        const QString tag = QStringLiteral("[QR: %1]").arg(QString::fromLatin1(symbol->data));
        return placed(tag, static_cast<int>(tag.size()), symbol->alignment, charsPerLine);
    }
    return QStringLiteral("[cut]");
}

} // namespace

QString renderText(const EscPosDocument& document)
{
    QString text;
    for (const PrintedBlock& block : document.blocks)
        text += textOf(block, document.charsPerLine) + u'\n';
    return text;
}

} // namespace escpos_render
