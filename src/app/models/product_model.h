#pragma once
// One catalogue product, as the till stores and sells it. Built by fromMap from a map keyed like the
// `produits` columns: a product object sent by the back office or a row of the store. The conversions
// are lenient for numbers (a price sent as text is read, an unreadable one gives its default) and strict
// for texts (a number where a text belongs is a format error).

#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace simdjson::dom {
class object;
}

struct ProductModel {
    qint64 id = 0;
    QString nom;
    std::optional<QString> categorie;
    std::optional<double> prixAchat;
    double prixVente = 0;
    std::optional<qint64> stockInitial;
    std::optional<qint64> seuilAlerte;
    std::optional<QString> description;
    std::optional<QString> image;       // path under the site root
    std::optional<QString> localImage;  // the cached copy in the documents folder
    std::optional<QString> dateAjout;
    qint64 userId = 0;

    // One value of a source map as the conversions see it. A store turns its row values into these.
    struct SourceValue {
        enum class Kind { Missing, Integer, Real, Text, Other };
        Kind kind = Kind::Missing;
        qint64 integer = 0;
        double real = 0;
        QString text;
    };

    // A null value counts as a missing one. Raises AppError when a text field holds another kind.
    static ProductModel fromMap(const nlohmann::json& map);
    // The same conversions over any source: `read(key)` gives the value of one key.
    static ProductModel fromValues(const std::function<SourceValue(const char* key)>& read);
    // A product object of the catalogue answer. Its "local_image" and "user_id" are not read: the local
    // path is only ever set by the till's own download, and the merchant is the one signed in.
    static ProductModel fromServerProduct(const simdjson::dom::object& product, qint64 userId);

    friend bool operator==(const ProductModel&, const ProductModel&) = default;
};
