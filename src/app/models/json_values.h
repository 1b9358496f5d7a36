#pragma once
// Lenient readers for the values of report answers, where the back office may send a figure as a
// number or as text. They never fail: a value of any other kind reads as 0 or "".

#include <QString>

#include <nlohmann/json.hpp>

namespace json_values {

// A JSON number as it is; a text parsed as a decimal number; else 0. Never infinite or NaN.
double decimal(const nlohmann::json& value);
// A JSON number truncated toward zero; a text parsed as a whole number ("12.0" is not one); else 0.
qint64 integer(const nlohmann::json& value);
// A text as it is; a number written out (an integer without decimals, 16.0 as "16.0"); a boolean as
// "true" or "false"; anything else "".
QString text(const nlohmann::json& value);

// The value under `key` of an object; null when `object` is no object or lacks the key.
const nlohmann::json& field(const nlohmann::json& object, const char* key);
// True when `object` has `key` with a value other than null.
bool has(const nlohmann::json& object, const char* key);

// `value` truncated toward zero as an integer; 0 when it is not finite or out of range.
qint64 truncated(double value);
// `value` rounded half away from zero as an integer; 0 when it is not finite or out of range.
qint64 rounded(double value);

} // namespace json_values
