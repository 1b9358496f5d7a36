/*
 * Writes every money text through ExactMoney, so amounts are cut or rounded by their decimal
 * value, then groups the digits by three. formatNumber, truncated and money all end in units or in
 * the integer formatNumber. An amount that ExactMoney refuses becomes a dash.
 */
#include "formatters.h"

#include <cmath>

namespace {

const QString kNoAmount = QStringLiteral("—");

// Inserts a space before every digit whose count of remaining digits is a multiple of three.
QString groupedByThree(const QString& digits)
{
    // Example: "1234567" has seven digits, so spaces go before index 1 (six digits remaining) and
    // index 4 (three remaining), giving "1 234 567".
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype remaining = digits.size() - i;
        if (i > 0 && remaining % 3 == 0)
            grouped.append(QLatin1Char(' '));
        grouped.append(digits.at(i));
    }
    return grouped;
}

// The negation is done in unsigned arithmetic, so the smallest qint64 yields its magnitude without
// signed overflow.
quint64 magnitudeOf(qint64 value) { return value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value); }

} // namespace

QString Formatters::formatNumber(double amount)
{
    // No amount the till computes from checked inputs is infinite or NaN; should one arrive, a dash is
    // shown (and printed) rather than a figure that is not one.
    if (!std::isfinite(amount))
        return kNoAmount;
    // Within the exact range, the amount becomes whole francs rounded half away from zero. Only
    // beyond that range does the plain double rounding below apply.
    if (const std::optional<ExactMoney> exact = ExactMoney::of(amount, ExactMoney::Unit::Franc))
        return formatNumber(exact->roundedUnits());
    const double rounded = std::round(amount); // beyond a thousand billion: halfway cases go away from zero
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    return rounded < 0 ? QLatin1Char('-') + groupedByThree(digits) : groupedByThree(digits);
}

QString Formatters::formatNumber(qint64 amount)
{
    const QString grouped = groupedByThree(QString::number(magnitudeOf(amount)));
    return amount < 0 ? QLatin1Char('-') + grouped : grouped;
}

QString Formatters::units(qint64 units, ExactMoney::Unit unit)
{
    if (unit == ExactMoney::Unit::Franc)
        return formatNumber(units);
    // Cents are split into whole units and a two-digit remainder: -123456 gives "1 234" and "56",
    // then "-1 234,56".
    const quint64 cents = magnitudeOf(units);
    const QString text = groupedByThree(QString::number(cents / 100)) + QLatin1Char(',')
                         + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return units < 0 ? QLatin1Char('-') + text : text;
}

QString Formatters::truncated(double amount, const QString& currency)
{
    const std::optional<ExactMoney> exact = ExactMoney::of(amount, currency);
    return exact ? units(exact->truncatedUnits(), exact->unit()) : kNoAmount;
}

QString Formatters::money(double amount, const QString& currency, bool withPlusSign)
{
    const std::optional<ExactMoney> exact = ExactMoney::of(amount, currency);
    if (!exact)
        return kNoAmount + QLatin1Char(' ') + currencyLabel(currency);
    const qint64 rounded = exact->roundedUnits();
    // Zero and negative amounts get no plus sign; a negative amount already carries its minus from
    // units.
    const QString sign = withPlusSign && rounded > 0 ? QStringLiteral("+") : QString();
    return sign + units(rounded, exact->unit()) + QLatin1Char(' ') + currencyLabel(currency);
}

QString Formatters::currencyLabel(const QString& currency)
{
    return ExactMoney::unitOf(currency) == ExactMoney::Unit::Cent ? QStringLiteral("USD") : QStringLiteral("FC");
}

QString Formatters::percent(double rate)
{
    const std::optional<ExactMoney> hundredths = ExactMoney::of(rate, ExactMoney::Unit::Cent);
    if (!hundredths)
        return QString::number(rate);
    // A rate becomes hundredths: 16.5 gives 1650, written "16,50", whose trailing zeros and then
    // comma are chopped to "16,5". In the same way, 16 goes from "16,00" to "16".
    QString text = units(hundredths->roundedUnits(), ExactMoney::Unit::Cent);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}
