#pragma once
// An open table order of bars and restaurants: the table's number, the server who took it, its lines
// and when it was opened and last saved. Orders live in the preferences store, per merchant, as JSON
// (TableDraftService); they never leave the machine.
//
// The JSON form is fixed: an order is written with the keys number, server_name, lines, created_at,
// updated_at in that order, a line with product_id, name, unit_price, quantity; dates are local
// ISO-8601 texts with milliseconds. Reading is lenient where it can be and refuses (AppError with the
// reason) an order or a line it cannot make sense of.

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

struct DraftLine {
    qint64 productId = 0;
    QString name;            // the product's name when saved, shown when the product is gone
    double unitPrice = 0;    // as it was in the cart
    qint64 quantity = 0;

    nlohmann::ordered_json toJson() const;
    // Needs numeric "product_id", "unit_price" and "quantity" (fractions of the integers dropped); a
    // missing "name" is the empty text.
    static DraftLine fromJson(const nlohmann::json& json);

    friend bool operator==(const DraftLine&, const DraftLine&) = default;
};

struct TableDraft {
    qint64 number = 0;
    std::optional<QString> serverName;
    std::vector<DraftLine> lines;
    QDateTime createdAt;
    QDateTime updatedAt;

    // "Table 3", or "Table 3 – Odiline" when a server name is given (trimmed; en dash between spaces).
    static QString labelFor(qint64 number, const std::optional<QString>& serverName);
    QString label() const { return labelFor(number, serverName); }
    // Σ unit price × quantity.
    double total() const;
    // Σ quantity.
    qint64 itemCount() const;

    nlohmann::ordered_json toJson() const;
    static TableDraft fromJson(const nlohmann::json& json);
};
