/*
 * Reads and writes the JSON form of TableDraft and DraftLine. Writing uses ordered_json, so keys
 * come out in insertion order. Reading goes through small helpers that find a key, convert it and
 * throw AppError through unreadable when a value cannot be used. A draft with one bad line is
 * therefore refused whole, never partly loaded.
 */
#include "models/table_draft.h"

#include "platform/app_error.h"
#include "platform/clock.h"

#include <cmath>

namespace {

using nlohmann::json;

// A missing key returns a shared static null value instead of an end iterator, so callers can test
// types on a valid reference; absent and explicit null look the same.
const json& field(const json& object, const char* name)
{
    static const json absent;
    const auto found = object.find(name);
    return found == object.end() ? absent : *found;
}

// Marked noreturn so that value helpers such as wholeNumber need no return after calling it.
[[noreturn]] void unreadable(const QString& reason) { throw AppError(reason); }

// A JSON number as an integer, its fraction dropped.
qint64 wholeNumber(const json& object, const char* name)
{
    const json& value = field(object, name);
    // Integers pass as they are.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Floats are cut toward zero: 2.7 gives 2 and -2.5 gives -2.
        const double number = std::trunc(value.get<double>());
        // Beyond this the conversion would be undefined; no table or quantity is that large.
        if (std::isfinite(number) && std::abs(number) < 9.0e18)
            return static_cast<qint64>(number);
    }
    // Anything else reaches this throw, including a missing key, null, the text "3" and a boolean;
    // a float such as 1e19 also fails the bound above.
    unreadable(QStringLiteral("« %1 » n'est pas un nombre utilisable").arg(QString::fromUtf8(name)));
}

// Any JSON number kind is returned as a double; missing, null, text and other kinds throw with the
// key named.
double realNumber(const json& object, const char* name)
{
    const json& value = field(object, name);
    if (!value.is_number())
        unreadable(QStringLiteral("« %1 » n'est pas un nombre").arg(QString::fromUtf8(name)));
    return value.get<double>();
}

// A scalar as text; nothing for null or a missing key.
std::optional<QString> textOf(const json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // Integers and floats are written with QString::number, so 12 gives "12", and booleans give
    // "true" or "false".
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_float())
        return QString::number(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_null())
        return std::nullopt;
    // Arrays and objects throw, naming the JSON type, for example "array".
    unreadable(QStringLiteral("un texte est attendu, pas un %1").arg(QString::fromUtf8(value.type_name())));
}

// Only a string is parsed, with Qt::ISODateWithMs; a non-string, a missing key or unparsable text
// leaves the date invalid and throws.
QDateTime dateOf(const json& object, const char* name)
{
    const json& value = field(object, name);
    QDateTime date;
    if (value.is_string())
        date = QDateTime::fromString(QString::fromStdString(value.get<std::string>()), Qt::ISODateWithMs);
    if (!date.isValid())
        unreadable(QStringLiteral("« %1 » n'est pas une date ISO-8601").arg(QString::fromUtf8(name)));
    return date;
}

} // namespace

// Keys are written in the fixed order the header documents, and the name is stored as UTF-8.
nlohmann::ordered_json DraftLine::toJson() const
{
    return {{"product_id", productId}, {"name", name.toStdString()}, {"unit_price", unitPrice}, {"quantity", quantity}};
}

// A missing or null name gives the empty text, but a name that is an array or object still throws
// in textOf.
DraftLine DraftLine::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        unreadable(QStringLiteral("une ligne n'est pas un objet"));
    DraftLine line;
    line.productId = wholeNumber(json, "product_id");
    line.name = textOf(field(json, "name")).value_or(QString());
    line.unitPrice = realNumber(json, "unit_price");
    line.quantity = wholeNumber(json, "quantity");
    return line;
}

// A blank server name, such as "  ", trims to empty and adds no suffix, so number 3 gives "Table
// 3".
QString TableDraft::labelFor(qint64 number, const std::optional<QString>& serverName)
{
    QString label = QStringLiteral("Table %1").arg(number);
    const QString server = serverName.value_or(QString()).trimmed();
    if (!server.isEmpty())
        label += QStringLiteral(" – ") + server;
    return label;
}

// A plain double sum without rounding; an order with no lines totals 0.
double TableDraft::total() const
{
    double sum = 0;
    for (const DraftLine& line : lines)
        sum += line.unitPrice * static_cast<double>(line.quantity);
    return sum;
}

// Quantities are added as they were stored, so an order with no lines counts 0.
qint64 TableDraft::itemCount() const
{
    qint64 count = 0;
    for (const DraftLine& line : lines)
        count += line.quantity;
    return count;
}

nlohmann::ordered_json TableDraft::toJson() const
{
    nlohmann::ordered_json lineList = nlohmann::ordered_json::array();
    for (const DraftLine& line : lines)
        lineList.push_back(line.toJson());
    // An absent server name is written as JSON null, which fromJson's textOf reads back as an
    // empty optional.
    return {{"number", number},
            {"server_name", serverName ? nlohmann::ordered_json(serverName->toStdString()) : nlohmann::ordered_json()},
            {"lines", std::move(lineList)},
            {"created_at", localIsoText(createdAt).toStdString()},
            {"updated_at", localIsoText(updatedAt).toStdString()}};
}

// Checks run in this order: the order must be an object, then number, server name, the lines array
// with each line in turn, then both dates; the first failure throws.
TableDraft TableDraft::fromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        unreadable(QStringLiteral("une commande n'est pas un objet"));
    TableDraft draft;
    draft.number = wholeNumber(json, "number");
    draft.serverName = textOf(field(json, "server_name"));
    const nlohmann::json& lines = field(json, "lines");
    // A missing "lines" key is refused as well, since the shared null is not an array.
    if (!lines.is_array())
        unreadable(QStringLiteral("« lines » n'est pas une liste"));
    for (const nlohmann::json& line : lines)
        draft.lines.push_back(DraftLine::fromJson(line));
    draft.createdAt = dateOf(json, "created_at");
    draft.updatedAt = dateOf(json, "updated_at");
    return draft;
}
