#pragma once
// The screens and dialogs the till's state opens over the till, asked for without knowing their
// widgets. The till screen implements it; tests answer from a script.

#include "pos/tables/tables_sheet_row.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

class TillScreens {
public:
    virtual ~TillScreens() = default;

    // The till screen itself: what the till's messages and dialogs belong to, so that they are dropped
    // once it is gone. Null when there is no screen (tests).
    virtual QWidget* tillScreen() = 0;

    // The cashier picker that cannot be closed: ends once a cashier has been chosen (or the till is gone).
    virtual QCoro::Task<void> chooseCashier() = 0;
    // The locked screen that only the active cashier's code opens; ends when it is unlocked.
    virtual QCoro::Task<void> lockTill(qint64 userId, QString caissierId, QString caissierNom) = 0;
    // "Modifier le prix": the text typed, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> askUnitPrice(QString initialText) = 0;

    // "Nouvelle table": the server's name (trimmed, possibly empty), or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> askServerName(QStringList knownServers) = 0;
    // The tables sheet. Its bins call `cancelTable`, which is true once the order is deleted.
    using CancelTable = std::function<QCoro::Task<bool>(TableDraft)>;
    virtual QCoro::Task<TablePick> pickTable(std::vector<TablesSheetRow> rows, CancelTable cancelTable) = 0;
};
