#include "formatters.h"

#include <cmath>

namespace {

// Inserts a space before every digit whose count of remaining digits is a multiple of three.
QString groupedByThree(const QString& digits)
{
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

} // namespace

QString Formatters::formatNumber(double amount)
{
    // No amount the till computes from checked inputs is infinite or NaN; should one arrive, a dash is
    // shown (and printed) rather than a figure that is not one.
    if (!std::isfinite(amount))
        return QStringLiteral("—");
    const double rounded = std::round(amount); // halfway cases go away from zero
    const QString digits = QString::number(std::fabs(rounded), 'f', 0);
    return rounded < 0 ? QLatin1Char('-') + groupedByThree(digits) : groupedByThree(digits);
}

QString Formatters::formatNumber(qint64 amount)
{
    const quint64 magnitude = amount < 0 ? 0 - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    const QString grouped = groupedByThree(QString::number(magnitude));
    return amount < 0 ? QLatin1Char('-') + grouped : grouped;
}
