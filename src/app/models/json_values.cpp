/*
 * Each reader checks the JSON kind first and falls back to 0 or an empty text, so no conversion
 * throws on an unexpected kind.
 */
#include "models/json_values.h"

#include "models/text_numbers.h"

#include <cmath>
#include <limits>

namespace json_values {

namespace {

// Kept below 2^63 (about 9.223e18), so the cast after the bound check cannot overflow.
constexpr double kInt64Bound = 9.2e18;

} // namespace

qint64 truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Bound)
        return 0;
    return static_cast<qint64>(std::trunc(value));
}

qint64 rounded(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= kInt64Bound)
        return 0;
    return static_cast<qint64>(std::round(value));
}

double decimal(const nlohmann::json& value)
{
    if (value.is_number()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? number : 0;
    }
    if (value.is_string())
        return parseRealText(QString::fromStdString(value.get<std::string>())).value_or(0);
    return 0;
}

qint64 integer(const nlohmann::json& value)
{
    // An unsigned number above the largest qint64 reads as 0 rather than wrapping to a negative
    // value.
    if (value.is_number_unsigned())
        return value.get<quint64>() > static_cast<quint64>(std::numeric_limits<qint64>::max()) ? 0 : value.get<qint64>();
    if (value.is_number_integer())
        return value.get<qint64>();
    // Only floating numbers reach this point; they are truncated with the same finite and range
    // checks.
    if (value.is_number())
        return truncated(value.get<double>());
    if (value.is_string())
        return parseIntegerText(QString::fromStdString(value.get<std::string>())).value_or(0);
    return 0;
}

QString text(const nlohmann::json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number() || value.is_boolean())
        return QString::fromStdString(value.dump());
    return {};
}

const nlohmann::json& field(const nlohmann::json& object, const char* key)
{
    // A single static null gives the missing cases a reference that outlives the call.
    static const nlohmann::json absent;
    if (!object.is_object())
        return absent;
    const auto found = object.find(key);
    return found == object.end() ? absent : *found;
}

// A key present with a null value counts as absent, like a missing key.
bool has(const nlohmann::json& object, const char* key) { return !field(object, key).is_null(); }

} // namespace json_values
