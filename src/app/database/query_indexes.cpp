#include "database/query_indexes.h"

#include "database/db_helper.h"
#include "platform/sqlite_database.h"

#include <QStringList>

namespace schema {

namespace {

struct QueryIndex {
    QString table;
    QStringList columns;
    QString create;
};

const std::vector<QueryIndex>& queryIndexes()
{
    static const std::vector<QueryIndex> indexes = {
        // The till's catalogue, newest first and the same date in id order (an index entry ends with the
        // row id): its first screen of tiles is read without going through every product, and the
        // whole read needs no sort.
        {QStringLiteral("produits"), {QStringLiteral("user_id"), QStringLiteral("date_ajout")},
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_produits_newest ON produits(user_id, date_ajout DESC)")},
        // An activity's sales: the first-sale check of every recording, the counts, summaries and closure.
        {QStringLiteral("ventes"), {QStringLiteral("activity_id"), QStringLiteral("user_id")},
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ventes_activity ON ventes(activity_id, user_id)")},
        // Only the sales still to upload, a few among many: the pending count and the upload's read.
        // Entries come in row order, the order a full scan gives.
        {QStringLiteral("ventes"), {QStringLiteral("synced")},
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_ventes_pending ON ventes(synced) WHERE synced = 0")},
        // The lines of one sale, in line id order.
        {QStringLiteral("vente_items"), {QStringLiteral("vente_id"), QStringLiteral("user_id")},
         QStringLiteral("CREATE INDEX IF NOT EXISTS idx_vente_items_vente ON vente_items(vente_id, user_id)")},
    };
    return indexes;
}

} // namespace

void createQueryIndexes(SqliteDatabase& db)
{
    for (const QueryIndex& index : queryIndexes()) {
        // A file an interrupted history left without one of the columns still opens, only slower.
        const bool columnsPresent = std::all_of(index.columns.begin(), index.columns.end(), [&](const QString& column) {
            return DBHelper::columnExists(db, index.table, column);
        });
        if (columnsPresent)
            db.execute(index.create);
    }
}

} // namespace schema
