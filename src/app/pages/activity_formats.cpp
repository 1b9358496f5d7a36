/*
 * Shared formatting helpers. Amounts go through Formatters::money after any non-finite value
 * becomes 0. Dates are parsed as ISO-8601, with digits past the milliseconds cut, and shown in
 * local time. Typed and stored numbers are read leniently. The closure and history date helpers
 * differ only in their fallbacks: for closure, a missing date gives "—" and an unreadable one its
 * raw text; for history, both give "Date inconnue".
 */
#include "pages/activity_formats.h"

#include "formatters.h"
#include "models/text_numbers.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace activity_formats {

namespace {

bool isUsd(const QString& currency) { return currency.toUpper() == QLatin1String("USD"); }

std::optional<QDateTime> readIso(const std::optional<QString>& isoText)
{
    if (!isoText || isoText->isEmpty())
        return std::nullopt;
    // Digits beyond the milliseconds are cut, never rounded: 23:59:59.999999 stays on its day.
    static const QRegularExpression kFinerThanMilliseconds(QStringLiteral("(\\.\\d{3})\\d+"));
    // replace works in place, hence the copy. "\\1" keeps the dot and three digits, so
    // "18:40:59.123456Z" becomes "18:40:59.123Z".
    const QString cut = QString(*isoText).replace(kFinerThanMilliseconds, QStringLiteral("\\1"));
    // ISODateWithMs accepts an optional zone. toLocalTime then turns a UTC value into the local
    // clock time.
    const QDateTime time = QDateTime::fromString(cut, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    return time.toLocalTime();
}

QString dayAndTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") + time.toString(QStringLiteral("HH:mm"));
}

} // namespace

QString currencyLabel(const QString& currency) { return isUsd(currency) ? QStringLiteral("USD") : QStringLiteral("FC"); }

QString closureMoney(double amount, const QString& label, bool withPlusSign)
{
    // NaN or infinity is shown as 0 instead of as a meaningless text.
    return Formatters::money(std::isfinite(amount) ? amount : 0, label, withPlusSign);
}

QString closureDateTime(const std::optional<QString>& isoText)
{
    if (!isoText || isoText->isEmpty())
        return QStringLiteral("—");
    const std::optional<QDateTime> time = readIso(isoText);
    // A text that cannot be read is returned as it is, so the user still sees what is stored.
    return time ? dayAndTime(*time) : *isoText;
}

QString closureDateTime(const QDateTime& time) { return dayAndTime(time.toLocalTime()); }

QString historyMoney(double amount, const QString& currency)
{
    return Formatters::money(std::isfinite(amount) ? amount : 0, currency);
}

QString historyDate(const std::optional<QString>& isoText)
{
    const std::optional<QDateTime> time = readIso(isoText);
    return time ? dayAndTime(*time) : QStringLiteral("Date inconnue");
}

double numberOf(const SqlValue& value)
{
    if (const std::optional<double> number = value.number())
        return *number;
    // A text column goes through parseRealText, and one that does not parse counts as 0, as does a
    // null or any other kind of value.
    if (const std::optional<QString> text = value.text())
        return parseRealText(*text).value_or(0);
    return 0;
}

std::optional<double> parseAmount(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar character : text) {
        if (!character.isSpace())
            compact.append(character == u',' ? QChar(u'.') : character);
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(compact, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString plainNumberText(double amount)
{
    const double size = std::abs(amount);
    // Non-finite, very large or tiny non-zero values keep the shortest general form.
    if (!std::isfinite(amount) || size >= 1e21 || (size < 1e-6 && size > 0))
        return QString::number(amount, 'g', QLocale::FloatingPointShortest);
    // A whole number is printed with no decimals, then ".0" is appended to mark it as decimal.
    if (amount == std::trunc(amount))
        return QString::number(amount, 'f', 0) + QStringLiteral(".0");
    return QString::number(amount, 'f', QLocale::FloatingPointShortest);
}

} // namespace activity_formats
