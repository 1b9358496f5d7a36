#pragma once
// The cashier list download: replaces the merchant's local cashier list with the back office's. It never
// fails: any problem (no token, network, refusal, bad answer) leaves the local list as it was.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The cashier holding the till: preferences "active_caissier_id" (the id as text) and
// "active_caissier_nom", always written together; none unless both are there.
struct ActiveCaissier {
    QString id;
    QString nom;
};

struct CaissierSyncResult {
    bool replaced = false;  // the local list now is the back office's
    int count = 0;          // cashiers in it
};

class CaissierService {
public:
    static inline const QString kActiveIdKey = QStringLiteral("active_caissier_id");
    static inline const QString kActiveNameKey = QStringLiteral("active_caissier_nom");

    static QCoro::Task<CaissierSyncResult> syncCaissiers(qint64 userId);
    static std::optional<ActiveCaissier> getActiveCaissier();
    // True when the merchant has at least one active cashier in the local list.
    static bool isEnabled(qint64 userId);
};
