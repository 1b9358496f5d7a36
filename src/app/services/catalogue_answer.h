#pragma once
// The catalogue answer, parsed once and read by the steps of the catalogue download. The answer can be
// megabytes (every product of the merchant), so it is parsed with simdjson, which keeps integers, reals,
// texts and null apart like the rest of the till's JSON.
//
// The body is always read as UTF-8, whatever its headers say. Nesting deeper than the till's bound
// makes the answer invalid JSON.

#include <QByteArray>
#include <QString>

#include <simdjson.h>

#include <memory>
#include <optional>

class CatalogueAnswer {
public:
    // Raises AppError "Réponse JSON invalide : <error>" or "Format de réponse API invalide".
    explicit CatalogueAnswer(const QByteArray& body);

    const simdjson::dom::object& root() const { return root_; }
    // The field's value, when present and not null.
    std::optional<simdjson::dom::element> field(const char* key) const { return fieldOf(root_, key); }

    static std::optional<simdjson::dom::element> fieldOf(const simdjson::dom::object& object, const char* key);
    // The value as text: a text as it is, a number or a boolean in its JSON form. Nothing when absent,
    // null, a list or an object.
    static std::optional<QString> textOf(const std::optional<simdjson::dom::element>& value);
    // A text only: nothing for any other kind (a server path must be a text).
    static std::optional<QString> stringOf(const std::optional<simdjson::dom::element>& value);
    // A number, or a text read as a real; nothing otherwise, and nothing when not finite.
    static std::optional<double> realOf(const std::optional<simdjson::dom::element>& value);
    // The number 1, the boolean true or the text "1": how the back office says yes.
    static bool isOne(const std::optional<simdjson::dom::element>& value);

private:
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::object root_;
};
