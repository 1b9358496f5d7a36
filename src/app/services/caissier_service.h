#pragma once
// The cashier list download: replaces the merchant's local cashier list with the back office's. It never
// fails: any problem (no token, network, refusal, bad answer) leaves the local list as it was.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct CaissierSyncResult {
    bool replaced = false;  // the local list now is the back office's
    int count = 0;          // cashiers in it
};

// The cashier who holds the till: the preferences "active_caissier_id" (decimal text) and
// "active_caissier_nom", always written together.
struct ActiveCaissier {
    QString id;
    QString nom;
};

class CaissierService {
public:
    // None when either preference is missing.
    static std::optional<ActiveCaissier> getActiveCaissier();
    static QCoro::Task<CaissierSyncResult> syncCaissiers(qint64 userId);
};
