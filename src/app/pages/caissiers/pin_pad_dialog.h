#pragma once
// The cashier's code dialog: "Code de <name>", the four circles and the pad. Digits come from the
// pad or the keyboard; Backspace removes the last one. The fourth digit closes the dialog 150 ms later
// with the code as its answer (a fifth digit, typed meanwhile, is ignored); Escape or a tap outside
// closes it without an answer.

#include "pages/caissiers/pin_entry.h"

#include <QTimer>
#include <QWidget>

class PinDots;

class PinPadDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 150;

    explicit PinPadDialog(const QString& caissierNom, QWidget* parent = nullptr);

    const QString& code() const { return entry_.code(); }
    void addDigit(QChar digit);
    void removeDigit();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void closeWithCode();

    PinEntry entry_;
    PinDots* dots_;
    QTimer closeTimer_;
};
