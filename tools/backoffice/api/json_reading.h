#pragma once
// Lenient readers for values sent by tills and test clients: numbers may come as JSON numbers or as
// text, flags as 1, true or "1".

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

namespace json_reading {

// A JSON number, or text that reads whole as a decimal number; nothing for anything else.
std::optional<double> number(const Json& value);
// A JSON integer (or a whole number within the 64-bit range), or text that reads whole as an integer.
std::optional<qint64> integer(const Json& value);
// A JSON string as text; nothing for null or any other kind.
std::optional<QString> text(const Json& value);
// The number 1, the boolean true or the text "1".
bool flag(const Json& value);

// Deeper nesting than any till or test sends.
constexpr int kMaxDepth = 64;

// `body` parsed as JSON; a discarded value when it is not JSON or nests deeper than kMaxDepth.
Json parseBody(const QByteArray& body);

// The member `key` of `object`, or null when `object` is not an object or lacks it.
const Json& member(const Json& object, const char* key);

} // namespace json_reading
