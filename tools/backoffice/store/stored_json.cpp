/*
 * Writes JSON compactly, replacing invalid UTF-8, and parses a stored column back; a column with
 * no text reads as JSON null.
 */
#include "store/stored_json.h"

#include "api/json_reading.h"

QString storedJsonText(const Json& value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json parseStoredJson(const SqlValue& value)
{
    return json_reading::parseBody(value.text().value_or(QStringLiteral("null")).toUtf8());
}
