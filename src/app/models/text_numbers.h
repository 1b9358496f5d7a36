#pragma once
// Numbers read from text sent by the back office ("12", " 2800.5 "): decimal only, surrounding spaces
// allowed, nothing for anything else. A real that is not finite ("inf", "nan") is no number either.

#include <QString>

#include <cmath>
#include <optional>

inline std::optional<qint64> parseIntegerText(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

inline std::optional<double> parseRealText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}
