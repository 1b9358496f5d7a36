/*
 * Folds text for printing one UTF-16 unit at a time: printable ASCII, LF and CR stay, units with a
 * replacement become their ASCII text, and all others vanish. Both entry points share isPrintable
 * and replacementFor, so a QString and a byte array always get the same result; "Crème brûlée…"
 * becomes "Creme brulee...".
 */
#include "services/printer/ascii_folding.h"

namespace {

// Tab and other control characters are not printable here, so a tab is dropped.
bool isPrintable(char16_t unit) { return (unit >= 0x20 && unit <= 0x7E) || unit == u'\n' || unit == u'\r'; }

// The ASCII text that stands for a character outside the printable range, or nothing when it is dropped.
// Every replacement is printable itself, so one pass gives the result of replacing, folding and
// filtering in turn.
const char* replacementFor(char16_t unit)
{
    // The switch sees single UTF-16 units: a character outside the Basic Multilingual Plane comes
    // as two surrogates, neither matches, and it is dropped whole.
    switch (unit) {
    case u'’': case u'‘': return "'";
    case u'“': case u'”': return "\"";
    case u'→': case u'–': case u'—': return "-";
    case u'…': return "...";
    case u'à': case u'á': case u'â': case u'ä': case u'ã': case u'å': return "a";
    case u'À': case u'Á': case u'Â': case u'Ä': case u'Ã': case u'Å': return "A";
    case u'ç': return "c";
    case u'Ç': return "C";
    case u'è': case u'é': case u'ê': case u'ë': return "e";
    case u'È': case u'É': case u'Ê': case u'Ë': return "E";
    case u'ì': case u'í': case u'î': case u'ï': return "i";
    case u'Ì': case u'Í': case u'Î': case u'Ï': return "I";
    case u'ñ': return "n";
    case u'Ñ': return "N";
    case u'ò': case u'ó': case u'ô': case u'ö': case u'õ': return "o";
    case u'Ò': case u'Ó': case u'Ô': case u'Ö': case u'Õ': return "O";
    case u'ù': case u'ú': case u'û': case u'ü': return "u";
    case u'Ù': case u'Ú': case u'Û': case u'Ü': return "U";
    case u'ý': case u'ÿ': return "y";
    case u'Ý': return "Y";
    case u'œ': return "oe";
    case u'Œ': return "OE";
    default: return nullptr;
    }
}

} // namespace

QString foldToPrintableAscii(QStringView text)
{
    QString folded;
    // Only a first guess: "…" and "œ" grow one unit into several characters.
    folded.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (isPrintable(unit))
            folded.append(character);
        else if (const char* replacement = replacementFor(unit))
            folded.append(QLatin1String(replacement));
    }
    return folded;
}

void appendFoldedAscii(QByteArray& out, QStringView text)
{
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (isPrintable(unit))
            out.append(static_cast<char>(unit));
        else if (const char* replacement = replacementFor(unit))
            out.append(replacement);
    }
}
