#include "formatters.h"

#include <cmath>

QString Formatters::formatNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double rounded = std::round(value);
    QString digits = QString::number(std::fabs(rounded), 'f', 0);
    for (qsizetype position = digits.size() - 3; position > 0; position -= 3)
        digits.insert(position, QLatin1Char(' '));
    return rounded < 0 ? QLatin1Char('-') + digits : digits;
}
