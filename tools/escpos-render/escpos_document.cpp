/*
 * Turns a captured ESC/POS byte job into an EscPosDocument of printed blocks. parseEscPos builds a
 * JobReader, and read() calls step() until the job ends or a handler returns false. step() sends
 * printable bytes to putCharacter() and sends each prefix byte to its own command handler. A
 * handler either moves position_ past the whole command or adds a note and stops the reading. Text
 * collects in line_ as styled spans. A line feed, a wrap or any image, QR symbol or cut pushes
 * that line into the blocks first, so the blocks keep the order they have on paper. Alignment,
 * emphasis, scales and QR settings carry over from one command to the next.
 */
#include "escpos_document.h"

#include <algorithm>

namespace escpos_render {
namespace {

// Prefix bytes that start multi-byte commands, each with its own handler below.
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kGs = 0x1D;
constexpr unsigned char kFs = 0x1C;
constexpr unsigned char kDle = 0x10;

// Both the binary values 0 to 2 and the digits '0' to '2' are accepted, so 0x31 gives Center just
// as 1 does; any other value falls back to Left.
Alignment alignmentFrom(unsigned char value)
{
    switch (value) {
    case 1: case '1': return Alignment::Center;
    case 2: case '2': return Alignment::Right;
    default: return Alignment::Left;
    }
}

// Two upper-case hex digits, zero-padded, so 10 gives "0A"; used only in notes.
QString hexByte(unsigned char value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper(); }

// Walks the job once, keeping the printer's state (alignment, emphasis, character size, the line being
// filled, the stored QR data) the way a receipt printer in standard mode does.
class JobReader {
public:
    // The width is kept in the document and also drives the wrapping in putCharacter; parseEscPos
    // makes sure it is at least 1.
    JobReader(QByteArrayView job, int charsPerLine) : job_(job) { document_.charsPerLine = charsPerLine; }

    EscPosDocument read()
    {
        // The loop stops at the end of the job, or as soon as a handler returns false because a
        // command runs past the end.
        while (position_ < job_.size() && step()) {
        }
        // Text with no closing line feed is still emitted, with a note, so that it is not lost.
        if (!line_.spans.empty()) {
            document_.notes.append(QStringLiteral("text after the last line feed"));
            printLine();
        }
        return std::move(document_);
    }

private:
    // at() does no bounds check of its own, so each caller checks has() first; in step(), at(0) is
    // valid because the read loop checks position_ < size.
    bool has(qsizetype count) const { return position_ + count <= job_.size(); }
    unsigned char at(qsizetype offset) const { return static_cast<unsigned char>(job_[position_ + offset]); }

    // Always returns false, so that handlers can write `return truncated(...)` and end the reading
    // in one step.
    bool truncated(const QString& command)
    {
        document_.notes.append(QStringLiteral("job ends inside %1 at byte %2").arg(command).arg(position_));
        return false;
    }
    // Moves past a command of `count` bytes, or stops the reading when the job ends first.
    bool consume(qsizetype count, const QString& command)
    {
        if (!has(count))
            return truncated(command);
        position_ += count;
        return true;
    }
    // Skips only the prefix and its code byte. Any parameters after them are then read as text or
    // commands. A code 0x99 after ESC gives the note "unknown command ESC 99 (1B 99)". Every shown
    // caller has already checked has(2).
    bool skipUnknown(unsigned char prefix, const char* name)
    {
        const QString code = has(2) ? hexByte(at(1)) : QStringLiteral("--");
        document_.notes.append(QStringLiteral("unknown command %1 %2 (%3 %4) skipped at byte %5")
                                   .arg(QLatin1String(name), code, hexByte(prefix), code)
                                   .arg(position_));
        return consume(std::min<qsizetype>(2, job_.size() - position_), QLatin1String(name));
    }

    bool step()
    {
        const unsigned char byte = at(0);
        switch (byte) {
        // A line feed always pushes a line, so a feed on an empty line still adds a blank TextLine
        // block.
        case 0x0A: printLine(); ++position_; return true;
        // There are no tab stops: a tab becomes a single space.
        case 0x09: putCharacter(u' '); ++position_; return true;
        case kEsc: return escCommand();
        case kGs: return gsCommand();
        case kFs: return fsCommand();
        case kDle: return dleCommand();
        default:
            // Control bytes below 0x20 that no case handles, and 0x7F, are dropped without a note.
            if (byte >= 0x20 && byte < 0x7F)
                putCharacter(QChar(byte));
            else if (byte >= 0x80)
                putCharacter(u'?'); // a code-page character: the till never sends one
            ++position_;
            return true;
        }
    }

    bool escCommand()
    {
        if (!has(2))
            return truncated(QStringLiteral("ESC"));
        // The code byte is shown as a character in notes, for example "ESC a".
        const QString name = QStringLiteral("ESC ") + QChar(at(1));
        switch (at(1)) {
        // A reset drops any pending line text without printing it.
        case '@': resetPrinter(); return consume(2, name);
        case 'a': if (!has(3)) return truncated(name); alignment_ = alignmentFrom(at(2)); return consume(3, name);
        // Only the low bit of n counts, so 1 and 3 both turn bold on.
        case 'E': if (!has(3)) return truncated(name); bold_ = at(2) & 1; return consume(3, name);
        case '!':
            if (!has(3))
                return truncated(name);
            // One byte packs three settings: 0x08 for bold, 0x10 for double height and 0x20 for
            // double width. For example 0x38 gives bold at 2 × 2.
            bold_ = at(2) & 0x08;
            heightScale_ = (at(2) & 0x10) ? 2 : 1;
            widthScale_ = (at(2) & 0x20) ? 2 : 1;
            return consume(3, name);
        case 'd':
            if (!has(3))
                return truncated(name);
            // The pending line is printed, then n - 1 blank lines follow, so n = 3 gives three
            // blocks, and n = 0 and n = 1 both give one.
            printLine();
            for (int extra = 1; extra < at(2); ++extra)
                printLine();
            return consume(3, name);
        // A feed by n dots is shown as a single line feed, whatever n is.
        case 'J': if (!has(3)) return truncated(name); printLine(); return consume(3, name);
        case 'i': case 'm': finishText(); document_.blocks.push_back(PaperCut{true}); return consume(2, name);
        // These commands take no parameter, so only two bytes are skipped.
        case '2': case '<': case 'L': case 'S': case 0x0C: return consume(2, name);
        case '-': case '3': case 'G': case 'M': case 'R': case 't': case '{': case 'V': case ' ': case '=':
        case 'U': case 'r': case 'T': case '%': case '?': case 'c':
            // Each of these takes one parameter byte. ESC c takes two, so it covers 4 bytes in
            // all.
            return consume(at(1) == 'c' ? 4 : 3, name);
        case '$': case '\\': return consume(4, name);
        case 'p': return consume(5, name);
        case 'W': return consume(10, name);
        // The bit image is skipped and never drawn. Modes 32 and 33 use three bytes per column and
        // the other modes use one. With m = 33 and 200 columns, 5 + 600 bytes are skipped.
        case '*': {
            if (!has(5))
                return truncated(name);
            const int columns = at(3) + 256 * at(4);
            return consume(5 + ((at(2) == 32 || at(2) == 33) ? 3 * columns : columns), name);
        }
        // The tab positions end at a NUL. The scan starts just after the code byte, and a job with
        // no NUL left counts as cut short.
        case 'D': {
            qsizetype end = position_ + 2;
            while (end < job_.size() && job_[end] != '\0')
                ++end;
            if (end >= job_.size())
                return truncated(name);
            position_ = end + 1;
            return true;
        }
        default: return skipUnknown(kEsc, "ESC");
        }
    }

    bool gsCommand()
    {
        if (!has(2))
            return truncated(QStringLiteral("GS"));
        const QString name = QStringLiteral("GS ") + QChar(at(1));
        switch (at(1)) {
        case '!':
            if (!has(3))
                return truncated(name);
            // Each nibble holds the scale minus one, so each scale runs from 1 to 8. For example
            // 0x11 gives 2 × 2, and 0x70 gives width 8 with height 1.
            widthScale_ = ((at(2) >> 4) & 0x07) + 1;
            heightScale_ = (at(2) & 0x07) + 1;
            return consume(3, name);
        case 'V': {
            if (!has(3))
                return truncated(name);
            const unsigned char mode = at(2);
            // Modes 65 and 66 carry a feed byte. Both possible lengths are checked before
            // finishText(), so a cut that runs past the end changes nothing.
            const bool withFeed = mode == 65 || mode == 66;
            if (!has(withFeed ? 4 : 3))
                return truncated(name);
            finishText();
            // Modes 1, 49 and 66 give a partial cut; every other mode gives a full one.
            document_.blocks.push_back(PaperCut{mode == 1 || mode == 49 || mode == 66});
            return consume(withFeed ? 4 : 3, name);
        }
        case 'v': return rasterImage(name);
        case '(': return extendedCommand(name);
        case 'k': return barcode(name);
        case 'B': case 'H': case 'h': case 'w': case 'f': case 'a': case 'b': case 'r': case 'I': case 'T':
            return consume(3, name);
        case 'L': case 'W': case '$': case '\\': case 'P': return consume(4, name);
        default: return skipUnknown(kGs, "GS");
        }
    }

    bool fsCommand()
    {
        if (!has(2))
            return truncated(QStringLiteral("FS"));
        const QString name = QStringLiteral("FS ") + QChar(at(1));
        switch (at(1)) {
        case '&': case '.': return consume(2, name);
        case 'C': case '!': case '-': case 'W': return consume(3, name);
        case 'S': case '?': case 'p': return consume(4, name);
        case '(':
            if (!has(5))
                return truncated(name);
            // The payload length is pL + 256·pH. With pL 3 and pH 0, the command covers 8 bytes.
            return consume(5 + at(3) + 256 * at(4), name);
        default: return skipUnknown(kFs, "FS");
        }
    }

    bool dleCommand()
    {
        if (!has(2))
            return truncated(QStringLiteral("DLE"));
        switch (at(1)) {
        // These real-time status requests take one parameter byte; DLE DC4 takes three.
        case 0x04: case 0x05: return consume(3, QStringLiteral("DLE EOT"));
        case 0x14: return consume(5, QStringLiteral("DLE DC4"));
        // For any other byte after DLE, only the DLE itself is dropped, and the next byte is read
        // again as text or as a command.
        default: ++position_; return true;
        }
    }

    // GS v 0 m xL xH yL yH, then the dots.
    bool rasterImage(const QString& name)
    {
        if (!has(8))
            return truncated(name);
        // Only the normal mode, 0 or '0', is drawn. The other modes are skipped as unknown, which
        // means their size bytes and dots are then read as text.
        if (at(2) != '0' && at(2) != 0)
            return skipUnknown(kGs, "GS");
        const int bytesPerRow = at(4) + 256 * at(5);
        const int rows = at(6) + 256 * at(7);
        // The product is computed in qsizetype so that it cannot overflow: the largest case, 65535
        // × 65535, still fits. For example xL 48 and yL 100 give an image 384 dots wide and 100
        // rows high, with 4800 bytes of data.
        const qsizetype dataSize = qsizetype(bytesPerRow) * rows;
        if (!has(8 + dataSize))
            return truncated(name);
        finishText();
        BitImage image;
        image.alignment = alignment_;
        image.width = bytesPerRow * 8;
        image.height = rows;
        image.bytesPerRow = bytesPerRow;
        // The dots are copied out of the job, so the document does not depend on the job buffer.
        image.bits = job_.sliced(position_ + 8, dataSize).toByteArray();
        // An image with zero width or zero height adds no block, but its bytes are still consumed.
        if (image.width > 0 && image.height > 0)
            document_.blocks.push_back(std::move(image));
        return consume(8 + dataSize, name);
    }

    // GS ( fn pL pH, then pL + 256 pH bytes; only the QR functions of GS ( k matter here.
    bool extendedCommand(const QString& name)
    {
        if (!has(5))
            return truncated(name);
        const int length = at(3) + 256 * at(4);
        if (!has(5 + length))
            return truncated(name);
        // In the payload, cn is at offset 5 and fn at offset 6, and the fn parameters are the
        // remaining length − 2 bytes. Only cn '1', the QR symbol, is read; every other extended
        // command is just skipped.
        if (at(2) == 'k' && length >= 2 && at(5) == '1')
            qrFunction(at(6), job_.sliced(position_ + 7, length - 2));
        return consume(5 + length, name);
    }

    // 'C' sets the module size, clamped to 1..16. 'E' maps the values 48..51 to L, M, Q and H, and
    // any other value to L. 'P' stores the data after its first mode byte, so the parameters
    // "0ABC" store "ABC". 'Q' prints the stored data, which is kept afterwards and can be printed
    // again.
    void qrFunction(unsigned char function, QByteArrayView parameters)
    {
        switch (function) {
        case 'C':
            if (!parameters.isEmpty())
                qrModuleDots_ = std::clamp<int>(static_cast<unsigned char>(parameters[0]), 1, 16);
            break;
        case 'E':
            if (!parameters.isEmpty()) {
                static constexpr char levels[] = {'L', 'M', 'Q', 'H'};
                const int level = static_cast<unsigned char>(parameters[0]) - 48;
                qrLevel_ = level >= 0 && level < 4 ? levels[level] : 'L';
            }
            break;
        case 'P': qrData_ = parameters.isEmpty() ? QByteArray() : parameters.sliced(1).toByteArray(); break;
        case 'Q':
            finishText();
            if (qrData_.isEmpty())
                document_.notes.append(QStringLiteral("QR symbol printed with no data stored"));
            else
                document_.blocks.push_back(QrSymbol{alignment_, qrData_, qrModuleDots_, qrLevel_});
            break;
        default: break;
        }
    }

    // GS k m: data up to a NUL (m 0 to 6) or n bytes of data (m 65 and up).
    bool barcode(const QString& name)
    {
        if (!has(3))
            return truncated(name);
        // Barcodes are skipped and never drawn. For modes 65 and up, n is the byte at offset 3, so
        // m = 73 with n = 12 covers 16 bytes.
        if (at(2) <= 6) {
            qsizetype end = position_ + 3;
            while (end < job_.size() && job_[end] != '\0')
                ++end;
            if (end >= job_.size())
                return truncated(name);
            position_ = end + 1;
            return true;
        }
        if (!has(4))
            return truncated(name);
        return consume(4 + at(3), name);
    }

    // The QR module size and error level are not reset; only the stored QR data is cleared.
    void resetPrinter()
    {
        alignment_ = Alignment::Left;
        bold_ = false;
        widthScale_ = heightScale_ = 1;
        line_ = {};
        lineColumns_ = 0;
        qrData_.clear();
    }

    void putCharacter(QChar character)
    {
        // The wrap happens before a character that would not fit. On a 32-column line with 31
        // columns used, a double-width character needs 33, so the line is printed first and the
        // character opens the next one. The lineColumns_ > 0 test keeps a character wider than the
        // whole line on its own line, instead of wrapping again and again.
        if (lineColumns_ > 0 && lineColumns_ + widthScale_ > document_.charsPerLine)
            printLine(); // the printer wraps a line that is full
        // Alignment and base height are taken from the state at the first character of the line;
        // an alignment change in the middle of the line does not take effect.
        if (line_.spans.empty()) {
            line_.alignment = alignment_;
            line_.heightScale = heightScale_;
        }
        // A new span starts whenever emphasis or scale changes, so each span has one uniform
        // style.
        if (line_.spans.empty() || line_.spans.back().bold != bold_ || line_.spans.back().widthScale != widthScale_
            || line_.spans.back().heightScale != heightScale_)
            line_.spans.push_back(TextSpan{QString(), bold_, widthScale_, heightScale_});
        line_.spans.back().text.append(character);
        line_.heightScale = std::max(line_.heightScale, heightScale_);
        lineColumns_ += widthScale_;
    }

    void printLine()
    {
        // An empty line takes the current alignment and height, so a blank feed at double height
        // keeps its tall spacing.
        if (line_.spans.empty()) {
            line_.alignment = alignment_;
            line_.heightScale = heightScale_;
        }
        document_.blocks.push_back(std::move(line_));
        line_ = {};
        lineColumns_ = 0;
    }

    // Only a non-empty line is flushed, so images, QR symbols and cuts do not add blank lines
    // around themselves.
    void finishText()
    {
        if (!line_.spans.empty())
            printLine();
    }

    // A view, not a copy: the job must outlive the reader. parseEscPos meets this by reading
    // everything before it returns.
    QByteArrayView job_;
    qsizetype position_ = 0;
    EscPosDocument document_;

    Alignment alignment_ = Alignment::Left;
    bool bold_ = false;
    int widthScale_ = 1;
    int heightScale_ = 1;
    TextLine line_;
    int lineColumns_ = 0;

    QByteArray qrData_;
    // These defaults stay in force until a GS ( k command sets new values.
    int qrModuleDots_ = 3;
    char qrLevel_ = 'L';
};

} // namespace

// Only the characters are joined; style is lost.
QString TextLine::text() const
{
    QString joined;
    for (const TextSpan& span : spans)
        joined += span.text;
    return joined;
}

// Each character counts its width scale, so "AB" at double width plus "C" at normal width gives 5.
int TextLine::columns() const
{
    int total = 0;
    for (const TextSpan& span : spans)
        total += static_cast<int>(span.text.size()) * span.widthScale;
    return total;
}

EscPosDocument parseEscPos(QByteArrayView job, int charsPerLine)
{
    // The width is clamped to at least 1, because a width of 0 or less would make the wrap test in
    // putCharacter wrap after every character.
    return JobReader(job, std::max(charsPerLine, 1)).read();
}

int charsPerLineForPaper(int millimetres) { return millimetres >= 80 ? kWidePaperChars : kNarrowPaperChars; }

} // namespace escpos_render
