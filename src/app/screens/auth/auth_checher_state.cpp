/*
 * Picks the gate's destination from the stored preferences, and opens the merchant's database when
 * a session exists.
 */
#include "screens/auth/auth_checher_state.h"

#include "database/db_helper.h"
#include "platform/app_error.h"
#include "platform/platform.h"
#include "services/debug_log_service.h"

AuthCheckerState::Destination AuthCheckerState::decide()
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> userId = preferences.getInt(QStringLiteral("user_id"));
    const bool hasToken = preferences.contains(QStringLiteral("api_token"));
    if (!userId || !hasToken)
        return Destination::SignIn;

    // Only AppError becomes DatabaseFailed, with its message kept for the gate; any other
    // exception goes up to the caller of decide().
    try {
        DBHelper::instance().initForUser(*userId);
    } catch (const AppError& error) {
        failure_ = error.message();
        DebugLogService::log(QStringLiteral("❌ Ouverture de la base du commerçant impossible : %1").arg(failure_));
        return Destination::DatabaseFailed;
    }
    return Destination::Till;
}
