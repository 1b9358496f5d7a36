/*
 * Wraps nlohmann parsing of back-office replies: a cheap scan rejects deep nesting before the
 * recursive parser sees it, and every parse failure becomes a BackOfficeError. textField and
 * scalarText read a field as text whatever its scalar JSON type.
 */
#include "platform/server_json.h"

#include "platform/back_office_client.h"

namespace server_json {

// Counts bracket depth outside string literals, tracking backslash escapes so brackets inside
// strings do not count, and stops at the first level past limit: "[[1]]" with limit 1 returns 2 at
// the second bracket.
int nestingDepth(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // Closing brackets only decrement; unbalanced text is left for the real parser to
            // reject.
            --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

nlohmann::json parse(std::string_view text)
{
    // The scan runs first because it is iterative, while the parser recurses once per level.
    if (nestingDepth(text, kMaxDepth) > kMaxDepth)
        throw BackOfficeError(QStringLiteral("Réponse JSON invalide : imbrication de plus de %1 niveaux").arg(kMaxDepth));
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& error) {
        throw BackOfficeError(QStringLiteral("Réponse JSON invalide : %1").arg(QString::fromUtf8(error.what())));
    }
}

std::optional<QString> scalarText(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        // Non-string scalars use their JSON spelling: true gives "true", 12 gives "12".
        return QString::fromStdString(value.dump());
    default:
        // null, arrays and objects have no text form.
        return std::nullopt;
    }
}

// A non-object or a missing key gives nothing, the same as a non-scalar value.
std::optional<QString> textField(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : scalarText(*it);
}

} // namespace server_json
