#pragma once
// A captured ESC/POS job read back as what the printer would put on paper: text lines with their
// style and alignment, raster images, QR symbols and cuts. Reading never goes past the end of the job:
// a command cut short ends the reading, and a command this reader does not know is skipped (with a
// note) so that the rest of the job still shows.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace escpos_render {

enum class Alignment { Left, Center, Right };

// Paper widths in characters of the standard 12 × 24 dot font.
inline constexpr int kNarrowPaperChars = 32;
inline constexpr int kWidePaperChars = 48;
inline constexpr int kCharWidthDots = 12;
inline constexpr int kCharHeightDots = 24;

struct TextSpan {
    QString text;
    bool bold = false;
    int widthScale = 1;
    int heightScale = 1;
};

struct TextLine {
    Alignment alignment = Alignment::Left;
    std::vector<TextSpan> spans;
    int heightScale = 1; // of the tallest character, or of the size in force for an empty line

    QString text() const;
    int columns() const; // in normal-width characters
};

struct BitImage {
    Alignment alignment = Alignment::Left;
    int width = 0;  // dots
    int height = 0; // dots
    int bytesPerRow = 0;
    QByteArray bits;
    bool black(int x, int y) const
    {
        return (static_cast<unsigned char>(bits[y * bytesPerRow + x / 8]) >> (7 - x % 8)) & 1;
    }
};

struct QrSymbol {
    Alignment alignment = Alignment::Left;
    QByteArray data;
    int moduleDots = 3;
    char errorLevel = 'L';
};

struct PaperCut {
    bool partial = true;
};

using PrintedBlock = std::variant<TextLine, BitImage, QrSymbol, PaperCut>;

struct EscPosDocument {
    int charsPerLine = kNarrowPaperChars;
    std::vector<PrintedBlock> blocks;
    QStringList notes; // commands skipped, job cut short
};

EscPosDocument parseEscPos(QByteArrayView job, int charsPerLine);

// 58 → 32 characters, 80 → 48; other widths by the same class rule (below 80 mm is narrow).
int charsPerLineForPaper(int millimetres);

} // namespace escpos_render
