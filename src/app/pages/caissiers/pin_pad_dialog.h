#pragma once
// The cashier's code dialog: "Code de <name>", the four circles, a line for what went wrong, and the
// pad. Digits come from the pad or the keyboard; Backspace removes the last one. The fourth digit is
// checked 150 ms later (a fifth digit, typed meanwhile, is ignored): a right code closes the dialog
// with the code as its answer; a wrong one empties the circles and says why, and the dialog stays.
// While the till makes codes wait, digits are ignored and the line says how long is left. Escape or
// a tap outside closes it without an answer.

#include "pages/caissiers/pin_entry.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class PinDots;
class QLabel;

// What the dialog asks of the screen that opened it.
struct PinPadRules {
    // Checks a complete code: nothing when it is right, else the text to show. Without it, every
    // complete code closes the dialog.
    std::function<std::optional<QString>(const QString& code)> check;
    // The wait imposed after wrong codes, as the text to show; empty when codes may be typed.
    std::function<QString()> wait;
};

class PinPadDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCloseDelayMs = 150;

    explicit PinPadDialog(const QString& caissierNom, PinPadRules rules = {}, QWidget* parent = nullptr);

    const QString& code() const { return entry_.code(); }
    QString message() const;
    void addDigit(QChar digit);
    void removeDigit();
    // Reads the wait again (a timer does it every second while one lasts).
    void refreshWait();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void checkCode();
    // True when a wait is under way (and shown).
    bool showWait();
    void showMessage(const QString& text);

    PinPadRules rules_;
    PinEntry entry_;
    PinDots* dots_;
    QLabel* message_;
    QTimer closeTimer_;
    QTimer waitTicker_;
    bool waiting_ = false;
};
