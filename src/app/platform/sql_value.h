#pragma once
// One SQLite value with its exact storage class, and one result row as an ordered map of them.
// An INTEGER column comes back as an integer, a REAL as a real, NULL as null: an upload can embed a
// row exactly as it is stored.

#include <QByteArray>
#include <QString>

#include <concepts>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

class SqlValue {
public:
    using Storage = std::variant<std::nullptr_t, qint64, double, QString, QByteArray>;

    SqlValue() : value_(nullptr) {}
    SqlValue(std::nullptr_t) : value_(nullptr) {}
    template <std::integral T> // booleans included: stored as 0 or 1
    SqlValue(T v) : value_(static_cast<qint64>(v)) {}
    template <std::floating_point T>
    SqlValue(T v) : value_(static_cast<double>(v)) {}
    SqlValue(const QString& v) : value_(v) {}
    SqlValue(const char* v) : value_(QString::fromUtf8(v)) {}
    SqlValue(const QByteArray& v) : value_(v) {}
    template <typename T>
    SqlValue(const std::optional<T>& v) : value_(nullptr)
    {
        if (v)
            *this = SqlValue(*v);
    }

    bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }
    bool isInteger() const { return std::holds_alternative<qint64>(value_); }
    bool isReal() const { return std::holds_alternative<double>(value_); }
    bool isText() const { return std::holds_alternative<QString>(value_); }
    bool isBlob() const { return std::holds_alternative<QByteArray>(value_); }

    // Exact reads: nothing unless the value has that storage class.
    std::optional<qint64> integer() const;
    std::optional<double> real() const;
    std::optional<QString> text() const;

    // Lenient reads for figures: an integer or a real as a double, anything else as nothing.
    std::optional<double> number() const;

    const Storage& storage() const { return value_; }
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const SqlValue&, const SqlValue&) = default;

private:
    Storage value_;
};

class SqlRow {
public:
    void append(QString column, SqlValue value) { columns_.emplace_back(std::move(column), std::move(value)); }
    void reserve(size_t columnCount) { columns_.reserve(columnCount); }

    // The value of `column`; a null value when the row has no such column.
    const SqlValue& operator[](const QString& column) const;
    const SqlValue& operator[](QLatin1StringView column) const;
    bool has(const QString& column) const;
    const std::vector<std::pair<QString, SqlValue>>& columns() const { return columns_; }

    nlohmann::ordered_json toJson() const;

private:
    std::vector<std::pair<QString, SqlValue>> columns_;
};

using SqlRows = std::vector<SqlRow>;
