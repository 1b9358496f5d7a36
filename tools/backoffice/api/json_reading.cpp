/*
 * Implements the lenient JSON readers. Each reader accepts a value in several kinds and returns
 * nullopt or false instead of throwing. parseBody limits the nesting depth before handing the
 * bytes to nlohmann's non-throwing parser.
 */
#include "api/json_reading.h"

#include <cmath>

namespace json_reading {

std::optional<double> number(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double parsed = QString::fromStdString(value.get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<qint64> integer(const Json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // 1e300 is a whole number too, but no 64-bit integer: converting it would be undefined.
        const double v = value.get<double>();
        constexpr double kBound = 9223372036854775808.0; // 2^63
        // 2^63 is exact as a double, so the strict upper bound refuses 9.3e18 while -2^63 is
        // accepted.
        if (std::isfinite(v) && std::floor(v) == v && v >= -kBound && v < kBound)
            return static_cast<qint64>(v);
        return std::nullopt;
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<QString> text(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return std::nullopt;
}

bool flag(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Only exactly 1 reads as true; 2, 0 and -1 read false, as do "true" and " 1 ".
    if (value.is_number_integer())
        return value.get<qint64>() == 1;
    if (value.is_number_float())
        return value.get<double>() == 1.0;
    return value.is_string() && value.get<std::string>() == "1";
}

Json parseBody(const QByteArray& body)
{
    // Counted in one pass before parsing: whatever is parsed is later written back out (the request
    // journal, stored uploads), and writing recurses once per level.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    // Brackets inside strings are skipped, and an escaped quote does not end a string, so
    // {"a":"[[["} counts a depth of 1.
    for (const char c : body) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxDepth)
                return Json(Json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            // Unbalanced closers drive depth negative. The parser then rejects the text anyway.
            --depth;
        }
    }
    // With allow_exceptions false, malformed input gives a discarded value instead of throwing.
    return Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

const Json& member(const Json& object, const char* key)
{
    // The static null gives a reference that stays valid to return for any missing key.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

} // namespace json_reading
