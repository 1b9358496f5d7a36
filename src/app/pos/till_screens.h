#pragma once
// The screens and dialogs the till's state opens over the till, asked for without knowing their
// widgets. The till screen implements it; tests answer from a script.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class TillScreens {
public:
    virtual ~TillScreens() = default;

    // The cashier picker that cannot be closed: ends once a cashier has been chosen (or the till is gone).
    virtual QCoro::Task<void> chooseCashier() = 0;
    // The locked screen that only the active cashier's code opens; ends when it is unlocked.
    virtual QCoro::Task<void> lockTill(qint64 userId, QString caissierId, QString caissierNom) = 0;
    // "Modifier le prix": the text typed, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> askUnitPrice(QString initialText) = 0;
};
