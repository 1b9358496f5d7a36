// The text report: the caller composes the lines; the builder only styles them one by one.

#include "services/printer/escpos_commands.h"
#include "services/printer/ticket_builder.h"

namespace {

constexpr int kShortLineChars = 10;

bool isAsciiDigit(QChar character) { return character >= u'0' && character <= u'9'; }

// "dd/dd/dddd" at the very start.
bool startsWithDate(const QString& line)
{
    static constexpr char16_t pattern[] = u"00/00/0000";
    constexpr qsizetype length = std::size(pattern) - 1;
    if (line.size() < length)
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const bool matches = pattern[i] == u'/' ? line.at(i) == u'/' : isAsciiDigit(line.at(i));
        if (!matches)
            return false;
    }
    return true;
}

// Dates and phone numbers are centred, labels and short words left-aligned, and everything else
// (separators, product lines, headings) centred.
QByteArrayView alignmentFor(const QString& line)
{
    if (startsWithDate(line) || line.startsWith(u"243") || line.startsWith(u'+'))
        return escpos::alignCenter;
    if (line.size() <= kShortLineChars || line.contains(u':'))
        return escpos::alignLeft;
    return escpos::alignCenter;
}

} // namespace

QByteArray TicketBuilder::buildDailyReport(const std::optional<QByteArray>& logo, const QString& reportText)
{
    QByteArray out;
    out.reserve(reportText.size() + 256 + (logo ? logo->size() : 0));
    out += escpos::reset;
    out += escpos::alignCenter;
    if (logo) {
        out += *logo;
        out += '\n';
    }

    bool titleSeen = false;
    for (const QString& rawLine : reportText.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) {
            out += '\n';
        } else if (!titleSeen) {
            titleSeen = true;
            out += escpos::alignCenter;
            out += escpos::boldOn;
            out += escpos::bigText;
            // Upper-cased before folding: a letter whose capital has no ASCII form is lost here.
            appendText(out, line.toUpper() + u'\n');
            out += escpos::normalText;
            out += escpos::boldOff;
        } else if (line.contains(u"RAPPORT DU JOUR")) {
            out += escpos::alignCenter;
            out += escpos::boldOn;
            out += escpos::doubleHeight;
            appendText(out, line + u'\n');
            out += escpos::normalText;
            out += escpos::boldOff;
        } else {
            out += alignmentFor(line);
            appendText(out, line + u'\n');
        }
    }
    out += "\n\n\n";
    out += escpos::cutPaper;
    return out;
}
