/*
 * Implements the typed reads of a SQLite value and the JSON form of values and rows. Each read
 * checks which variant alternative is held and returns nothing on a mismatch, except number, which
 * widens an integer to double. Rows are scanned linearly by column name, and a missing column
 * yields a shared static null value.
 */
#include "platform/sql_value.h"

std::optional<qint64> SqlValue::integer() const
{
    if (const auto* v = std::get_if<qint64>(&value_))
        return *v;
    return std::nullopt;
}

std::optional<double> SqlValue::real() const
{
    if (const auto* v = std::get_if<double>(&value_))
        return *v;
    return std::nullopt;
}

std::optional<QString> SqlValue::text() const
{
    if (const auto* v = std::get_if<QString>(&value_))
        return *v;
    return std::nullopt;
}

std::optional<double> SqlValue::number() const
{
    // An integer is widened to double; a real falls through to real(), and anything else gives
    // nothing.
    if (const auto* v = std::get_if<qint64>(&value_))
        return static_cast<double>(*v);
    return real();
}

nlohmann::ordered_json SqlValue::toJson() const
{
    return std::visit(
        [](const auto& v) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(v)>;
            // Text goes into JSON as UTF-8 and a blob as its Base64 text; null, integer and real
            // go to the JSON constructor directly, so null becomes JSON null.
            if constexpr (std::is_same_v<T, QString>)
                return v.toStdString();
            else if constexpr (std::is_same_v<T, QByteArray>)
                return v.toBase64().toStdString();
            else
                return v;
        },
        value_);
}

const SqlValue& SqlRow::operator[](const QString& column) const
{
    // A single static null lives for the whole program, so the returned reference stays valid for
    // a missing column.
    static const SqlValue null;
    // Linear scan; the first column with that name wins.
    for (const auto& [name, value] : columns_) {
        if (name == column)
            return value;
    }
    return null;
}

const SqlValue& SqlRow::operator[](QLatin1StringView column) const
{
    static const SqlValue null;
    for (const auto& [name, value] : columns_) {
        if (name == column)
            return value;
    }
    return null;
}

bool SqlRow::has(const QString& column) const
{
    for (const auto& entry : columns_) {
        if (entry.first == column)
            return true;
    }
    return false;
}

nlohmann::ordered_json SqlRow::toJson() const
{
    // Starting from an explicit object makes an empty row {} rather than JSON null; ordered_json
    // keeps the column order.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [name, value] : columns_)
        object[name.toStdString()] = value.toJson();
    return object;
}
