/*
 * Captures the signed-in user id and the stored, still protected token; isCurrent compares a fresh
 * capture with this one field by field, and ensureCurrent turns a mismatch into an AppError.
 */
#include "platform/session_mark.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "platform/session.h"

SessionMark SessionMark::capture()
{
    const PreferencesStore& preferences = platform::preferences();
    return {preferences.getInt(session::kUserIdKey), preferences.getString(session::kApiTokenKey)};
}

bool SessionMark::isCurrent() const
{
    const SessionMark now = capture();
    return now.userId == userId && now.storedToken == storedToken;
}

void SessionMark::ensureCurrent() const
{
    if (!isCurrent())
        throw AppError(QStringLiteral("Session changée pendant l'opération"));
}
