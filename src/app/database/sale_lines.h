#pragma once
// The lines of several sales at once, as an upload batch reads them: DBHelper::getVenteItems for
// each (sale id, user id) in order, through one prepared statement instead of one per sale.

#include "platform/sqlite_database.h"

#include <QString>

#include <utility>
#include <vector>

std::vector<SqlRows> linesOfSales(SqliteDatabase& db, const std::vector<std::pair<QString, qint64>>& sales);
