#pragma once
// A screen that refuses the back action for a while, when leaving would cut short a job it has
// started (a closure being printed). The stack asks it before Escape, the back key or the bar's back
// arrow removes it; the screen's own buttons decide for themselves.

class BackGuard {
public:
    virtual ~BackGuard() = default;
    virtual bool mayGoBack() const = 0;
};
