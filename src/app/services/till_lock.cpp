/*
 * The lock is one boolean under a single preferences key. Unlocking removes the key rather than
 * writing false, so isLocked falls back to false.
 */
#include "services/till_lock.h"

#include "database/db_helper.h"
#include "platform/platform.h"

const QString TillLock::kLockedKey = QStringLiteral("caisse_verrouillee");

bool TillLock::isLocked() { return platform::preferences().getBool(kLockedKey).value_or(false); }

void TillLock::setLocked(bool locked)
{
    PreferencesStore& preferences = platform::preferences();
    if (locked)
        preferences.setBool(kLockedKey, true);
    else if (preferences.contains(kLockedKey))
        preferences.remove(kLockedKey);
}

bool TillLock::canUnlock(qint64 userId, const ActiveCaissier& cashier)
{
    const std::optional<SqlRow> row = DBHelper::instance().getCaissierByNom(userId, cashier.nom);
    if (!row)
        return false;
    const SqlValue& id = (*row)[QStringLiteral("id")];
    // The stored id may come back as an integer or as text; both become text, so 42 and "42" match
    // the cashier's id.
    const QString idText = id.integer() ? QString::number(*id.integer()) : id.text().value_or(QString());
    // The row was found by name; the id must also match, and both pin fields must be present as
    // text.
    return idText == cashier.id && (*row)[QStringLiteral("pin_salt")].text() && (*row)[QStringLiteral("pin_hash")].text();
}
