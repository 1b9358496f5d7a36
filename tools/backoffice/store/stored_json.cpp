#include "store/stored_json.h"

QString storedJsonText(const Json& value)
{
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Json parseStoredJson(const SqlValue& value)
{
    return Json::parse(value.text().value_or(QStringLiteral("null")).toStdString(), nullptr, false);
}
