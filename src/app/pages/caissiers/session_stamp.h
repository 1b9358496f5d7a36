#pragma once
// The session a coroutine started in (the merchant's id and the stored token), to check after a wait
// that nobody signed out or in as another merchant meanwhile, before writing that merchant's data.

#include "platform/platform.h"
#include "platform/session.h"

#include <QString>

#include <optional>

struct SessionStamp {
    std::optional<qint64> userId;
    std::optional<QString> storedToken;

    static SessionStamp current()
    {
        PreferencesStore& preferences = platform::preferences();
        return {preferences.getInt(session::kUserIdKey), preferences.getString(session::kApiTokenKey)};
    }
    bool isStillCurrent() const
    {
        const SessionStamp now = current();
        return now.userId == userId && now.storedToken == storedToken;
    }
};
