/*
 * Turns one product from any key-value source into a ProductModel. Each source, whether a nlohmann
 * JSON object, a simdjson object or a caller's reader, is first reduced to one SourceValue per
 * key. The single template build then applies the same conversion to every field. Numbers are read
 * leniently: integerOf takes an integer or decimal integer text, and realOf takes an integer, a
 * finite real or numeric text. Texts are read strictly: textOf throws AppError for any present
 * value that is not text. fromServerProduct hides two keys from the source and sets the merchant
 * from its argument.
 */
#include "models/product_model.h"

#include "models/text_numbers.h"

#include "platform/app_error.h"

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace {

using Field = ProductModel::SourceValue;

// Aggregate order is kind, integer, real, text; only the member matching the kind is meaningful,
// and a default Field is Kind::Missing.
Field missing() { return {}; }
Field ofInteger(qint64 v) { return {Field::Kind::Integer, v, 0, {}}; }
Field ofReal(double v) { return {Field::Kind::Real, 0, v, {}}; }
Field ofText(QString v) { return {Field::Kind::Text, 0, 0, std::move(v)}; }
Field other() { return {Field::Kind::Other, 0, 0, {}}; }

// The value's text form read as an integer: a real's text form ("12.0", "12.5") is not an integer.
std::optional<qint64> integerOf(const Field& field)
{
    // A Real gives nothing here even when it is whole, so 12.0 sent as a number is no integer;
    // Missing and Other also give nothing, and callers pick the default.
    switch (field.kind) {
    case Field::Kind::Integer:
        return field.integer;
    case Field::Kind::Text:
        // parseIntegerText trims and parses base 10, so " 12 " gives 12 while "12.5" or "abc" give
        // nothing.
        return parseIntegerText(field.text);
    default:
        return std::nullopt;
    }
}

// An integer is widened to double, so 12 gives 12.0; this is how a price sent as a JSON integer is
// still read.
std::optional<double> realOf(const Field& field)
{
    switch (field.kind) {
    case Field::Kind::Integer:
        return static_cast<double>(field.integer);
    case Field::Kind::Real:
        // A non-finite real is refused like non-finite text, so prixVente then falls back to 0 and
        // prixAchat stays empty.
        return std::isfinite(field.real) ? std::optional<double>(field.real) : std::nullopt;
    case Field::Kind::Text:
        return parseRealText(field.text);
    default:
        return std::nullopt;
    }
}

// Missing gives nothing so the caller chooses the default; Integer, Real and Other (for example a
// boolean, an array or an over-large unsigned) throw with the key named, so "nom": 42 refuses the
// whole product.
std::optional<QString> textOf(const Field& field, const char* key)
{
    if (field.kind == Field::Kind::Missing)
        return std::nullopt;
    if (field.kind != Field::Kind::Text)
        throw AppError(QStringLiteral("Produit reçu dans un format invalide : « %1 » n'est pas un texte")
                           .arg(QLatin1String(key)));
    return field.text;
}

// `read(key)` gives the Field of one key.
template <typename Reader>
ProductModel build(const Reader& read)
{
    // Keys are read in a fixed order, and the first text field of the wrong kind throws, so no
    // partly filled product is ever returned.
    ProductModel product;
    const Field id = read("id");
    // An integer or integer text gives the id; anything else, such as a missing key or "abc",
    // gives 0.
    product.id = id.kind == Field::Kind::Integer ? id.integer : integerOf(id).value_or(0);
    // A missing name becomes the empty text, but a present non-text name still throws in textOf.
    product.nom = textOf(read("nom"), "nom").value_or(QString());
    product.categorie = textOf(read("categorie"), "categorie");
    product.prixAchat = realOf(read("prix_achat"));
    // The sale price falls back to 0 when missing or unreadable, while the purchase price keeps
    // "unknown" as an empty optional.
    product.prixVente = realOf(read("prix_vente")).value_or(0);
    product.stockInitial = integerOf(read("stock_initial"));
    product.seuilAlerte = integerOf(read("seuil_alerte"));
    product.description = textOf(read("description"), "description");
    product.image = textOf(read("image"), "image");
    product.localImage = textOf(read("local_image"), "local_image");
    product.dateAjout = textOf(read("date_ajout"), "date_ajout");
    // 0 when the source has no usable user_id; fromServerProduct overwrites it afterwards.
    product.userId = integerOf(read("user_id")).value_or(0);
    return product;
}

// An absent key and a JSON null both give Missing, which is why the header counts a null as a
// missing value.
Field fieldOf(const nlohmann::json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return missing();
    switch (it->type()) {
    case nlohmann::json::value_t::null:
        return missing();
    case nlohmann::json::value_t::number_integer:
        return ofInteger(it->get<qint64>());
    // The parser stores non-negative integers as unsigned; values up to the qint64 maximum become
    // Integer, and larger ones, such as 18446744073709551615, become Other, which no number
    // conversion accepts.
    case nlohmann::json::value_t::number_unsigned: {
        const auto value = it->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
            ? ofInteger(static_cast<qint64>(value))
            : other();
    }
    case nlohmann::json::value_t::number_float:
        return ofReal(it->get<double>());
    case nlohmann::json::value_t::string:
        // The string is UTF-8 in nlohmann, and QString::fromStdString decodes it as UTF-8.
        return ofText(QString::fromStdString(it->get_ref<const std::string&>()));
    default:
        // Booleans, arrays, objects and binary values all become Other.
        return other();
    }
}

// When at_key fails, for example because the key is absent, the value is treated as Missing, just
// as in the nlohmann overload.
Field fieldOf(const simdjson::dom::object& map, const char* key)
{
    simdjson::dom::element value;
    if (map.at_key(key).get(value) != simdjson::SUCCESS)
        return missing();
    switch (value.type()) {
    case simdjson::dom::element_type::NULL_VALUE:
        return missing();
    case simdjson::dom::element_type::INT64:
        return ofInteger(int64_t(value));
    case simdjson::dom::element_type::UINT64:
        return other(); // beyond the largest signed 64-bit integer
    case simdjson::dom::element_type::DOUBLE:
        return ofReal(double(value));
    case simdjson::dom::element_type::STRING: {
        // The string_view points into the parsed document, so the text is copied into a QString
        // here with its explicit length.
        const std::string_view text(value);
        return ofText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    default:
        return other();
    }
}

} // namespace

// A non-object (array, null or scalar) is refused before any field is read; the lambda captures
// map by reference and is only used inside build.
ProductModel ProductModel::fromMap(const nlohmann::json& map)
{
    if (!map.is_object())
        throw AppError(QStringLiteral("Produit reçu dans un format invalide."));
    return build([&](const char* key) { return fieldOf(map, key); });
}

// The caller's reader must report values with the same kinds as fieldOf, since the same integerOf,
// realOf and textOf rules apply.
ProductModel ProductModel::fromValues(const std::function<SourceValue(const char* key)>& read)
{
    return build(read);
}

ProductModel ProductModel::fromServerProduct(const simdjson::dom::object& product, qint64 userId)
{
    // local_image and user_id are answered as Missing before fieldOf is asked, so the server can
    // never set the local path, and build leaves localImage empty and userId at 0.
    ProductModel model = build([&](const char* key) {
        const std::string_view name(key);
        return name == "local_image" || name == "user_id" ? missing() : fieldOf(product, key);
    });
    // The signed-in merchant replaces the 0 that the hidden user_id produced.
    model.userId = userId;
    return model;
}
