#pragma once
// Closed activities received from tills, with their per-cashier counts. Receiving an activity again
// replaces it with the version received last (a till sends it again when a count changed).

#include "platform/sqlite_database.h"
#include "store/server_clock.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

using Json = nlohmann::ordered_json;

struct ReceivedClosure {
    QString id;
    std::optional<qint64> caissierId;
    std::optional<QString> caissierNom;
    Json cloture;                       // as received
};

struct ReceivedActivity {
    QString id;
    std::optional<QString> statut;
    std::optional<QString> dateDebut;
    std::optional<QString> dateFin;
    Json activite;                      // as received
    std::vector<ReceivedClosure> closures;
};

class ActivitiesStore {
public:
    ActivitiesStore(SqliteDatabase& database, ServerClock& clock) : database_(database), clock_(clock) {}

    // Stores every activity in one transaction.
    void storeActivities(qint64 merchantId, const std::vector<ReceivedActivity>& activities);
    // Every activity of the merchant as received, with its counts: [{"activite", "clotures"}].
    Json list(qint64 merchantId);

private:
    SqliteDatabase& database_;
    ServerClock& clock_;
};
