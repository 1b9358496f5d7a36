#include "pos/search_key.h"

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

QString searchKey(const QString& text)
{
    // Most names are plain ASCII: they need no decomposition.
    if (isAscii(text))
        return text.toLower();
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            continue; // the accent, apart from its letter once decomposed
        default:
            break;
        }
        switch (c.unicode()) {
        case 0x0152: // Œ
        case 0x0153: // œ
            key += QLatin1String("oe");
            break;
        case 0x00C6: // Æ
        case 0x00E6: // æ
            key += QLatin1String("ae");
            break;
        case 0x00DF: // ß
            key += QLatin1String("ss");
            break;
        default:
            key += c;
        }
    }
    return key.toCaseFolded();
}
