#pragma once
// The stack of screens. Opening a screen pushes it; the back action pops it. Sign-in and the session
// gate hand over with replaceAll, so the back action cannot return to them; sign-out goes back to the
// root route "/", a new session gate.
//
// Screens are always named: pop(screen) and finish(screen, value) act only when that screen is on top,
// so a late call after a wait never removes another screen.

#include <QCoro/QCoroTask>
#include <QVariant>

class QWidget;

struct PushOptions {
    // A screen that cannot be dismissed (the till lock) has no back button and ignores Escape and the
    // back key: only its own code removes it.
    bool dismissible = true;
};

class Navigator {
public:
    virtual ~Navigator() = default;

    // Shows `screen` over the current one and takes ownership of it.
    virtual void push(QWidget* screen, PushOptions options = {}) = 0;
    // Pushes `screen` and ends with the value it is finished with; with a null value when it leaves in
    // any other way (popped, replaced, reset, destroyed). Always ends.
    virtual QCoro::Task<QVariant> pushForResult(QWidget* screen, PushOptions options = {}) = 0;
    // Removes `screen` if it is on top (and not the last one); otherwise does nothing. True if removed.
    virtual bool pop(QWidget* screen) = 0;
    // Like pop(screen), and its pushForResult ends with `result`.
    virtual bool finish(QWidget* screen, QVariant result) = 0;
    // Pushes `screen` and removes every screen below it.
    virtual void replaceAll(QWidget* screen) = 0;
    // The root route "/": a new first screen replaces the whole stack.
    virtual void resetToRoot() = 0;

    virtual int depth() const = 0;
    virtual QWidget* top() const = 0;
    // The widget screens are shown in, or null. A large screen made with it as its parent goes on the
    // stack where it was made: a finished screen moved under another widget is restyled by Qt, all of
    // it, which a till's selling screen pays in milliseconds at every start.
    virtual QWidget* screenParent() const = 0;
};
