#pragma once
// One row of the tables sheet: a stored table order and its amount as the till writes money.

#include "models/table_draft.h"

#include <QString>

struct TablesSheetRow {
    TableDraft draft;
    QString amountText; // "12 500 FC"
};

// What the cashier did with the tables sheet.
struct TablePick {
    enum class Kind { Dismissed, NewTable, Existing };
    Kind kind = Kind::Dismissed;
    qint64 number = 0; // Existing: the order tapped
};
