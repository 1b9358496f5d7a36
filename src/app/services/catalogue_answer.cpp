/*
 * Parses a catalogue answer body once with a simdjson DOM parser, keeps its root object, and
 * offers static readers that turn one field's element into an optional text, a text-only value, a
 * real or a yes flag. fieldOf is the usual way in: it folds an absent field and a null one into
 * the same empty result, so every reader starts from one "no value" case. The root and every
 * element taken from it point into the parser's memory, so they hold only while this
 * CatalogueAnswer lives.
 */
#include "services/catalogue_answer.h"

#include "models/text_numbers.h"
#include "platform/app_error.h"
#include "platform/server_json.h"


CatalogueAnswer::CatalogueAnswer(const QByteArray& body) : parser_(std::make_unique<simdjson::dom::parser>())
{
    simdjson::dom::element document;
    // Room is allocated for exactly this body and for nesting up to server_json::kMaxDepth; a
    // failed allocation skips the parse and gives the same "Réponse JSON invalide" error as a
    // parse failure.
    simdjson::error_code error = parser_->allocate(static_cast<size_t>(body.size()), server_json::kMaxDepth);
    if (error == simdjson::SUCCESS)
        error = parser_->parse(body.constData(), static_cast<size_t>(body.size())).get(document);
    if (error != simdjson::SUCCESS)
        throw AppError(QStringLiteral("Réponse JSON invalide : ") + QString::fromUtf8(simdjson::error_message(error)));
    // A valid document whose top level is a list or a scalar is refused, since every reader starts
    // from an object.
    if (document.get_object().get(root_) != simdjson::SUCCESS)
        throw AppError(QStringLiteral("Format de réponse API invalide"));
}

std::optional<simdjson::dom::element> CatalogueAnswer::fieldOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    // A missing key makes at_key fail and a null passes is_null, so callers cannot tell the two
    // apart.
    if (object.at_key(key).get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return value;
}

std::optional<QString> CatalogueAnswer::textOf(const std::optional<simdjson::dom::element>& value)
{
    if (!value)
        return std::nullopt;
    // The one rule of the till for a value read as text, whichever parser read it.
    switch (value->type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view text(*value);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case simdjson::dom::element_type::INT64:
        // INT64 and UINT64 stay separate cases, so a value above the signed range is read
        // unsigned, not through a signed cast.
        return server_json::scalarText(int64_t(*value));
    case simdjson::dom::element_type::UINT64:
        return server_json::scalarText(uint64_t(*value));
    case simdjson::dom::element_type::DOUBLE:
        return server_json::scalarText(double(*value));
    case simdjson::dom::element_type::BOOL:
        return server_json::scalarText(bool(*value));
    // Lists, objects and null fall here.
    default:
        return std::nullopt;
    }
}

std::optional<QString> CatalogueAnswer::stringOf(const std::optional<simdjson::dom::element>& value)
{
    // Numbers are refused here even though textOf would render them: 12 gives nothing, "12" gives
    // the text.
    if (!value || !value->is_string())
        return std::nullopt;
    return textOf(value);
}

std::optional<double> CatalogueAnswer::realOf(const std::optional<simdjson::dom::element>& value)
{
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        // An integer above 2^53 may lose its last digits in the cast to double.
        return static_cast<double>(int64_t(*value));
    case simdjson::dom::element_type::UINT64:
        return static_cast<double>(uint64_t(*value));
    case simdjson::dom::element_type::DOUBLE:
        return double(*value);
    case simdjson::dom::element_type::STRING:
        // textOf always has a value for a string element, so the dereference holds.
        return parseRealText(*textOf(value));
    default:
        return std::nullopt;
    }
}

bool CatalogueAnswer::isOne(const std::optional<simdjson::dom::element>& value)
{
    if (!value)
        return false;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        return int64_t(*value) == 1;
    case simdjson::dom::element_type::UINT64:
        return uint64_t(*value) == 1;
    case simdjson::dom::element_type::DOUBLE:
        // An exact comparison: 1.0 or 1e0 counts as yes, 0.9999 does not.
        return double(*value) == 1.0;
    case simdjson::dom::element_type::BOOL:
        return bool(*value);
    case simdjson::dom::element_type::STRING:
        // Only the exact text "1": " 1", "01" or "true" give false.
        return std::string_view(*value) == "1";
    default:
        return false;
    }
}
