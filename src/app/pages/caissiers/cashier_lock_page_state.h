#pragma once
// The locked till: only the active cashier's code opens it. Digits are taken while fewer than four are
// typed; the fourth starts the check at once. While a check runs (busy) every key is ignored. A code
// of another cashier, even a valid one, is refused like a wrong one.
//
// Wrong codes count towards the till's wait (PinAttempts): while it lasts, digits are ignored and
// the error line says how long is left. The right code ends the count and the lock (TillLock).

#include "platform/sql_value.h"
#include "pages/caissiers/pin_entry.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

class QTimer;

class CashierLockPageState : public QObject {
    Q_OBJECT
public:
    // Checks a code for a cashier's name: the cashier's row when it is right (CaissierService::verifyPin
    // by default). May fail; the lock then asks to try again.
    using Verifier = std::function<QCoro::Task<std::optional<SqlRow>>(QString nom, QString code, qint64 userId)>;

    CashierLockPageState(qint64 userId, QString caissierId, QString caissierNom, Verifier verifier = {},
                         QObject* parent = nullptr);

    const QString& caissierNom() const { return caissierNom_; }
    int digitCount() const { return entry_.size(); }
    const QString& error() const { return error_; }
    bool isBusy() const { return busy_; }
    // Codes are refused for a while after too many wrong ones.
    bool isWaiting() const { return waiting_; }

    void addDigit(QChar digit);
    void removeDigit();
    // Reads the wait again: the time left on the error line, or the line cleared once it is over.
    // A timer calls it every second while a wait lasts.
    void refreshWait();

signals:
    void changed();
    // The right code was typed: the lock screen closes.
    void unlocked();

private:
    QCoro::Task<void> verifyPin();
    // True when a wait is under way (and its message shown).
    bool showWait();
    void recordFailure();
    void recordSuccess();

    qint64 userId_;
    QString caissierId_;
    QString caissierNom_;
    Verifier verifier_;
    PinEntry entry_;
    QString error_;
    bool busy_ = false;
    bool waiting_ = false;
    QTimer* waitTicker_;
};
