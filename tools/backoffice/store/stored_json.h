#pragma once
// Uploaded records are kept as the JSON text received, so that a test can read back exactly what a
// till sent, with its numbers' types.

#include "platform/sql_value.h"

#include <QString>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

QString storedJsonText(const Json& value);
// The stored text parsed again; null when the column holds no valid JSON.
Json parseStoredJson(const SqlValue& value);
