/*
 * Stores tills' activity uploads and reads them back as JSON. storeActivities replaces each
 * activity row and rebuilds its closures inside one transaction, keeping the received JSON text
 * beside a few queryable columns. list rebuilds the same nested shape from those texts.
 */
#include "store/activities_store.h"

#include "store/stored_json.h"

void ActivitiesStore::storeActivities(qint64 merchantId, const std::vector<ReceivedActivity>& activities)
{
    inTransaction(database_, [&] {
        // Stamped once, so every activity of one upload shares the same received_at.
        const QString receivedAt = clock_.stamp();
        for (const ReceivedActivity& activity : activities) {
            database_.execute(QStringLiteral("INSERT OR REPLACE INTO activities (merchant_id, id, statut, date_debut, "
                                             "date_fin, received_at, activite_json) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                              {merchantId, activity.id, activity.statut, activity.dateDebut, activity.dateFin,
                               receivedAt, storedJsonText(activity.activite)});
            // The old closures are dropped before the new ones are written, so a closure missing
            // from a resend disappears instead of lingering.
            database_.execute(QStringLiteral("DELETE FROM activity_closures WHERE merchant_id = ? AND activity_id = ?"),
                              {merchantId, activity.id});
            for (const ReceivedClosure& closure : activity.closures) {
                database_.execute(QStringLiteral("INSERT OR REPLACE INTO activity_closures (merchant_id, activity_id, "
                                                 "id, caissier_id, caissier_nom, cloture_json) VALUES (?, ?, ?, ?, ?, ?)"),
                                  {merchantId, activity.id, closure.id, closure.caissierId, closure.caissierNom,
                                   storedJsonText(closure.cloture)});
            }
        }
    });
}

Json ActivitiesStore::list(qint64 merchantId)
{
    Json activities = Json::array();
    // Ordered by arrival stamp, with id breaking ties within one upload.
    for (const SqlRow& row : database_.query(QStringLiteral("SELECT id, activite_json FROM activities "
                                                            "WHERE merchant_id = ? ORDER BY received_at, id"),
                                             {merchantId})) {
        Json closures = Json::array();
        // rowid order follows the order in which the last store inserted the closures.
        for (const SqlRow& closure : database_.query(QStringLiteral("SELECT cloture_json FROM activity_closures "
                                                                    "WHERE merchant_id = ? AND activity_id = ? "
                                                                    "ORDER BY rowid"),
                                                     {merchantId, row["id"]}))
            closures.push_back(parseStoredJson(closure["cloture_json"]));
        activities.push_back({{"activite", parseStoredJson(row["activite_json"])}, {"clotures", std::move(closures)}});
    }
    return activities;
}
