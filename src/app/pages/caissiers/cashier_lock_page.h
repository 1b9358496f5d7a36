#pragma once
// The locked till: a lock, "CAISSE VERROUILLÉE", the active cashier's name, the four circles, a
// spinner while the code is checked (or the error, or an empty line of the same height) and the pad.
// Digits also come from the keyboard. Pushed so that it cannot be dismissed; it leaves only when the
// active cashier's code is typed; pushed for a result, it finishes with true.

#include <QWidget>

class CashierLockPageState;
class PinDots;
class ProgressSpinner;
class QLabel;
class QStackedLayout;

class CashierLockPage : public QWidget {
    Q_OBJECT
public:
    CashierLockPage(qint64 userId, const QString& caissierId, const QString& caissierNom, QWidget* parent = nullptr);
    // With the state built by the caller (tests give it a verifier of their own).
    CashierLockPage(CashierLockPageState* state, QWidget* parent = nullptr);

    CashierLockPageState& state() const { return *state_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void build();
    void render();

    CashierLockPageState* state_;
    PinDots* dots_ = nullptr;
    QStackedLayout* status_ = nullptr;
    QLabel* error_ = nullptr;
};
