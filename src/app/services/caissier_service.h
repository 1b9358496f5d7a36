#pragma once
// The cashiers of a merchant: the list download, who holds the till (the active cashier, kept in the
// preferences as "active_caissier_id" and "active_caissier_nom", always written together), and the
// check of a cashier's 4-digit code against its salted digest.
//
// The list download never fails: any problem (no token, network, refusal, bad answer) leaves the local
// list as it was.

#include "platform/sql_value.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct CaissierSyncResult {
    bool replaced = false;  // the local list now is the back office's
    int count = 0;          // cashiers in it
};

struct ActiveCaissier {
    QString id;   // the cashier's id as decimal text
    QString nom;
};

class CaissierService {
public:
    static const QString kActiveIdKey;   // "active_caissier_id"
    static const QString kActiveNameKey; // "active_caissier_nom"

    static QCoro::Task<CaissierSyncResult> syncCaissiers(qint64 userId);

    // The merchant's active cashiers, by name.
    static SqlRows getCaissiers(qint64 userId);
    // The active cashier; none unless both preferences are there.
    static std::optional<ActiveCaissier> getActiveCaissier();
    // Records the active cashier (both preferences in one change) and notes it in the diagnostic log.
    static void setActiveCaissier(qint64 id, const QString& nom);
    // Nobody holds the till any more (both preferences go in one change), noted in the diagnostic log.
    static void clearActiveCaissier();
    // The cashier row when `code` is that cashier's code: SHA-256 of code + "|" + salt (UTF-8), in
    // lowercase hexadecimal, equal to the stored digest exactly. None for an unknown or inactive
    // cashier, a missing salt or digest, or a wrong code. The code is never stored nor logged.
    static std::optional<SqlRow> verifyPin(const QString& nom, const QString& code, qint64 userId);
    // Whether the merchant uses cashiers (has at least one active).
    static bool isEnabled(qint64 userId);

    // The digest of `code` with `salt`, as the back office stores it.
    static QString pinDigest(const QString& code, const QString& salt);
};
