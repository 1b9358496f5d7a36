#pragma once
// Stored values and rows written straight as JSON text: the same bytes as the JSON library's dump of
// SqlValue::toJson and SqlRow::toJson, without building a tree first. An upload writes thousands of
// values per request.

#include "platform/sql_value.h"

#include <QByteArray>

void appendJson(QByteArray& out, const SqlValue& value);
// A row of one table (its column names are distinct), as a JSON object in column order.
void appendJson(QByteArray& out, const SqlRow& row);
