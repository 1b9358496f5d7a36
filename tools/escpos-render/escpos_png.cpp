/*
 * Draws an EscPosDocument into a QImage at one pixel per printer dot. renderImage first adds up
 * blockHeight for every block to size the image, and gives up on tickets that are too long.
 * TicketPainter then draws each block at a running top offset, and that offset advances by the
 * same blockHeight, so the drawn layout matches the space set aside for it. QR symbols are encoded
 * with libqrencode once when measured and again when drawn. The paper is charsPerLine × 12 dots
 * wide, with a 16-dot margin on each side.
 */
#include "escpos_png.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <memory>

#include <qrencode.h>

namespace escpos_render {
namespace {

constexpr int kMarginDots = 16;
constexpr int kLineSpacingDots = 30; // the printer's default line feed
constexpr int kCutSpaceDots = 24;
constexpr int kTallestTicketDots = 200000; // 25 m of paper: anything longer is not a ticket

using QrCodePointer = std::unique_ptr<QRcode, void (*)(QRcode*)>;

QrCodePointer encodeQr(const QrSymbol& symbol)
{
    // 'L' and any unknown letter both map to the lowest level.
    const QRecLevel level = symbol.errorLevel == 'M' ? QR_ECLEVEL_M
                            : symbol.errorLevel == 'Q' ? QR_ECLEVEL_Q
                            : symbol.errorLevel == 'H' ? QR_ECLEVEL_H
                                                       : QR_ECLEVEL_L;
    // Version 0 lets libqrencode choose the smallest symbol that holds the data. If encoding
    // fails, the pointer is null.
    return {QRcode_encodeData(static_cast<int>(symbol.data.size()),
                              reinterpret_cast<const unsigned char*>(symbol.data.constData()), 0, level),
            QRcode_free};
}

int lineHeight(const TextLine& line)
{
    // The result is the scaled character height plus the 6 dots of gap, but never less than 30.
    // Height 1 gives 30 and height 2 gives 54.
    return std::max(kLineSpacingDots, kCharHeightDots * line.heightScale + kLineSpacingDots - kCharHeightDots);
}

int blockHeight(const PrintedBlock& block)
{
    if (const auto* line = std::get_if<TextLine>(&block))
        return lineHeight(*line);
    if (const auto* image = std::get_if<BitImage>(&block))
        return image->height;
    if (const auto* symbol = std::get_if<QrSymbol>(&block)) {
        const QrCodePointer code = encodeQr(*symbol);
        // A symbol of 21 modules at 3 dots takes 63 dots. If encoding fails, one line of space is
        // kept and nothing is drawn there.
        return code ? code->width * symbol->moduleDots : kLineSpacingDots;
    }
    // Only cuts get this far: 48 dots, with the dashed line drawn halfway down.
    return 2 * kCutSpaceDots;
}

int alignedLeft(Alignment alignment, int widthDots, int paperDots)
{
    // The offset is measured inside the paper area, so callers add the margin themselves. Content
    // wider than the paper gets no room and starts at the left.
    const int room = std::max(0, paperDots - widthDots);
    return alignment == Alignment::Center ? room / 2 : alignment == Alignment::Right ? room : 0;
}

QFont ticketFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    // Any fixed-pitch system font is used when the named font is not monospaced. The 20-pixel font
    // fits inside the 12 × 24 cell, and no antialiasing is requested.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(20);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

class TicketPainter {
public:
    TicketPainter(QImage& paper, int paperDots) : painter_(&paper), paperDots_(paperDots), font_(ticketFont())
    {
        painter_.setPen(Qt::black);
    }

    void draw(const PrintedBlock& block, int top)
    {
        if (const auto* line = std::get_if<TextLine>(&block))
            drawLine(*line, top);
        else if (const auto* image = std::get_if<BitImage>(&block))
            drawImage(*image, top);
        else if (const auto* symbol = std::get_if<QrSymbol>(&block))
            drawQr(*symbol, top);
        else
            drawCut(top);
    }

private:
    void drawLine(const TextLine& line, int top)
    {
        // The baseline is the bottom of the tallest cell on the line, and each cell is
        // bottom-aligned to it. So when the line height is 2, a normal-height character is drawn
        // from top + 24 to top + 48.
        const int baseline = top + kCharHeightDots * line.heightScale;
        int x = kMarginDots + alignedLeft(line.alignment, line.columns() * kCharWidthDots, paperDots_);
        for (const TextSpan& span : line.spans) {
            QFont font = font_;
            font.setBold(span.bold);
            painter_.setFont(font);
            const int cellWidth = kCharWidthDots * span.widthScale;
            const int cellHeight = kCharHeightDots * span.heightScale;
            for (const QChar character : span.text) {
                // Each character is drawn in a 12 × 24 cell and then scaled by the painter. save
                // and restore undo the translate and the scale before the next character.
                painter_.save();
                painter_.translate(x, baseline - cellHeight);
                painter_.scale(span.widthScale, span.heightScale);
                painter_.drawText(QRect(0, 0, kCharWidthDots, kCharHeightDots), Qt::AlignCenter, QString(character));
                painter_.restore();
                x += cellWidth;
            }
        }
    }

    void drawImage(const BitImage& image, int top)
    {
        // GS v 0 dots are a 1-bit image with the leftmost dot in the high bit, 1 for black.
        QImage dots(reinterpret_cast<const uchar*>(image.bits.constData()), image.width, image.height,
                    image.bytesPerRow, QImage::Format_Mono);
        // Format_Mono reads the high bit first. Index 1 is black, which matches the rule that a
        // set bit prints black. The QImage wraps image.bits without copying, and the wrapped data
        // is only used inside this call.
        dots.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Images wider than the paper are cut off at the paper width; all of their rows are still
        // drawn.
        const int shownWidth = std::min(image.width, paperDots_);
        const int left = kMarginDots + alignedLeft(image.alignment, shownWidth, paperDots_);
        painter_.drawImage(QPoint(left, top), dots, QRect(0, 0, shownWidth, image.height));
    }

    void drawQr(const QrSymbol& symbol, int top)
    {
        const QrCodePointer code = encodeQr(symbol);
        if (!code)
            return;
        const int modules = code->width;
        const int left = kMarginDots + alignedLeft(symbol.alignment, modules * symbol.moduleDots, paperDots_);
        for (int row = 0; row < modules; ++row)
            for (int column = 0; column < modules; ++column)
                if (code->data[row * modules + column] & 1)
                    painter_.fillRect(left + column * symbol.moduleDots, top + row * symbol.moduleDots,
                                      symbol.moduleDots, symbol.moduleDots, Qt::black);
    }

    void drawCut(int top)
    {
        QPen dashed(Qt::gray, 2, Qt::DashLine);
        painter_.setPen(dashed);
        // The dashed line spans the whole image, margins included.
        painter_.drawLine(0, top + kCutSpaceDots, paperDots_ + 2 * kMarginDots, top + kCutSpaceDots);
        painter_.setPen(Qt::black);
    }

    QPainter painter_;
    int paperDots_;
    QFont font_;
};

} // namespace

QImage renderImage(const EscPosDocument& document)
{
    // For example, 32 characters give 384 dots of paper, and so an image 416 pixels wide.
    const int paperDots = document.charsPerLine * kCharWidthDots;
    int height = 0;
    for (const PrintedBlock& block : document.blocks) {
        height += blockHeight(block);
        // The check runs while the heights are added up, so a very long ticket stops early and
        // gives a null image.
        if (height > kTallestTicketDots)
            return {};
    }

    QImage paper(paperDots + 2 * kMarginDots, height + 2 * kMarginDots, QImage::Format_RGB32);
    paper.fill(Qt::white);
    TicketPainter painter(paper, paperDots);
    int top = kMarginDots;
    for (const PrintedBlock& block : document.blocks) {
        painter.draw(block, top);
        // The same blockHeight is used as for the sizing, so the last block ends exactly at the
        // bottom margin.
        top += blockHeight(block);
    }
    return paper;
}

} // namespace escpos_render
