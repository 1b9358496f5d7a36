#include "services/catalogue_answer.h"

#include "models/text_numbers.h"
#include "platform/app_error.h"

#include <nlohmann/json.hpp>

CatalogueAnswer::CatalogueAnswer(const QByteArray& body) : parser_(std::make_unique<simdjson::dom::parser>())
{
    simdjson::dom::element document;
    const simdjson::error_code error =
        parser_->parse(body.constData(), static_cast<size_t>(body.size())).get(document);
    if (error != simdjson::SUCCESS)
        throw AppError(QStringLiteral("Réponse JSON invalide : ") + QString::fromUtf8(simdjson::error_message(error)));
    if (document.get_object().get(root_) != simdjson::SUCCESS)
        throw AppError(QStringLiteral("Format de réponse API invalide"));
}

std::optional<simdjson::dom::element> CatalogueAnswer::fieldOf(const simdjson::dom::object& object, const char* key)
{
    simdjson::dom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return value;
}

std::optional<QString> CatalogueAnswer::textOf(const std::optional<simdjson::dom::element>& value)
{
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case simdjson::dom::element_type::STRING: {
        const std::string_view text(*value);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    case simdjson::dom::element_type::INT64:
        return QString::number(int64_t(*value));
    case simdjson::dom::element_type::UINT64:
        return QString::number(uint64_t(*value));
    case simdjson::dom::element_type::DOUBLE:
        return QString::fromStdString(nlohmann::json(double(*value)).dump());
    case simdjson::dom::element_type::BOOL:
        return bool(*value) ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString::fromStdString(simdjson::minify(*value));
    }
}

std::optional<double> CatalogueAnswer::realOf(const std::optional<simdjson::dom::element>& value)
{
    if (!value)
        return std::nullopt;
    switch (value->type()) {
    case simdjson::dom::element_type::INT64:
        return static_cast<double>(int64_t(*value));
    case simdjson::dom::element_type::UINT64:
        return static_cast<double>(uint64_t(*value));
    case simdjson::dom::element_type::DOUBLE:
        return double(*value);
    case simdjson::dom::element_type::STRING:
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
        return double(*value) == 1.0;
    case simdjson::dom::element_type::BOOL:
        return bool(*value);
    case simdjson::dom::element_type::STRING:
        return std::string_view(*value) == "1";
    default:
        return false;
    }
}
