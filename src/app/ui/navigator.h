#pragma once
// The stack of screens. Opening a screen pushes it; the back action pops it. Sign-in and the session
// gate hand over with replaceAll, so the back action cannot return to them; sign-out goes back to the
// root route "/", a new session gate.

class QWidget;

class Navigator {
public:
    virtual ~Navigator() = default;

    // Shows `screen` over the current one and takes ownership of it.
    virtual void push(QWidget* screen) = 0;
    // Closes the top screen (it is deleted later); the last screen is never popped.
    virtual void pop() = 0;
    // Pushes `screen` and removes every screen below it.
    virtual void replaceAll(QWidget* screen) = 0;
    // The root route "/": a new first screen replaces the whole stack.
    virtual void resetToRoot() = 0;

    virtual int depth() const = 0;
    virtual QWidget* top() const = 0;
};
