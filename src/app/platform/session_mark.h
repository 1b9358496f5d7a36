#pragma once
// The session a coroutine started with. A sign-out, and a sign-in as another merchant, can happen
// during any wait: a coroutine that writes the merchant's store or preferences after a wait first
// checks that the session it captured is still the current one.

#include <QString>

#include <optional>

struct SessionMark {
    std::optional<qint64> userId;
    std::optional<QString> storedToken; // as stored (protected): compared, never opened

    static SessionMark capture();
    bool isCurrent() const;
    // AppError "Session changée pendant l'opération" when the session is no longer the captured one.
    void ensureCurrent() const;
};
