#pragma once
// Whether the till is locked to its active cashier. The lock is kept in the preferences from the
// moment it is put on until that cashier's code opens it, so that a till closed while locked (its
// window closed, the machine restarted) opens locked again.

#include "services/caissier_service.h"

#include <QString>

class TillLock {
public:
    static const QString kLockedKey; // "caisse_verrouillee"

    static bool isLocked();
    // Raises AppError when the preferences cannot be written.
    static void setLocked(bool locked);
    // Whether `cashier`'s code can still open a lock: it is still one of the merchant's active
    // cashiers, under the same id and name, with a code on record.
    static bool canUnlock(qint64 userId, const ActiveCaissier& cashier);
};
