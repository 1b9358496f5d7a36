#include "pages/activity_formats.h"

#include "models/text_numbers.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace activity_formats {

namespace {

// "1234567" → "1 234 567".
QString groupedByThree(const QString& digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(u' ');
        grouped.append(digits.at(i));
    }
    return grouped;
}

bool isUsd(const QString& currency) { return currency.toUpper() == QLatin1String("USD"); }

std::optional<QDateTime> readIso(const std::optional<QString>& isoText)
{
    if (!isoText || isoText->isEmpty())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(*isoText, Qt::ISODateWithMs);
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
    if (!std::isfinite(amount))
        amount = 0;
    const bool usd = label == QLatin1String("USD");
    // Written from the absolute value, so the sign goes in front of the grouped digits; an amount that
    // rounds to zero carries no sign.
    const QString fixed = QString::number(std::abs(amount), 'f', usd ? 2 : 0);
    const qsizetype point = fixed.indexOf(u'.');
    QString text = groupedByThree(point < 0 ? fixed : fixed.left(point));
    if (usd)
        text += u',' + fixed.mid(point + 1);
    const bool roundsToZero =
        std::all_of(fixed.begin(), fixed.end(), [](QChar character) { return character == u'0' || character == u'.'; });
    if (!roundsToZero && amount < 0)
        text.prepend(u'-');
    else if (withPlusSign && amount > 0)
        text.prepend(u'+');
    return text + u' ' + label;
}

QString closureDateTime(const std::optional<QString>& isoText)
{
    if (!isoText || isoText->isEmpty())
        return QStringLiteral("—");
    const std::optional<QDateTime> time = readIso(isoText);
    return time ? dayAndTime(*time) : *isoText;
}

QString closureDateTime(const QDateTime& time) { return dayAndTime(time.toLocalTime()); }

QString historyMoney(double amount, const QString& currency)
{
    if (!std::isfinite(amount))
        amount = 0;
    if (isUsd(currency))
        return QString::number(amount, 'f', 2) + QStringLiteral(" USD");
    const double whole = std::round(amount); // halves away from zero
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0) + QStringLiteral(" FC");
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
    if (!std::isfinite(amount) || size >= 1e21 || (size < 1e-6 && size > 0))
        return QString::number(amount, 'g', QLocale::FloatingPointShortest);
    if (amount == std::trunc(amount))
        return QString::number(amount, 'f', 0) + QStringLiteral(".0");
    return QString::number(amount, 'f', QLocale::FloatingPointShortest);
}

} // namespace activity_formats
