/*
 * Reads the active cashier from two stored preferences, and asks the database whether a user has
 * an enabled cashier.
 */
#include "pos/till_cashier.h"

#include "database/db_helper.h"
#include "platform/platform.h"

namespace tillCashier {

std::optional<ActiveCashier> active()
{
    const PreferencesStore& preferences = platform::preferences();
    const std::optional<QString> id = preferences.getString(QStringLiteral("active_caissier_id"));
    const std::optional<QString> nom = preferences.getString(QStringLiteral("active_caissier_nom"));
    // Both values must be stored; an id without a name, or a name without an id, counts as no
    // active cashier.
    if (!id || !nom)
        return std::nullopt;
    return ActiveCashier{*id, *nom};
}

bool isEnabled(qint64 userId)
{
    // True as soon as one caissiers row has this user_id and actif = 1.
    return !DBHelper::instance()
                .database()
                .query(QStringLiteral("SELECT 1 FROM caissiers WHERE user_id = ? AND actif = 1 LIMIT 1"), {userId})
                .empty();
}

} // namespace tillCashier
