// Sales and their lines: recording, the upload state, cancellation, and the two reads and flags of the
// activity upload.

#include "database/db_helper.h"

#include "database/sale_lines.h"
#include "database/sales_sql.h"
#include "platform/console.h"

#include <QSet>

#include <map>

namespace {

const QString kVentes = QStringLiteral("ventes");
const QString kVenteItems = QStringLiteral("vente_items");

// The columns a caller may name. Column names end up in the statement's text, so only these pass.
const QSet<QString>& columnsOf(const QString& table)
{
    static const QSet<QString> ventes = {
        "id", "user_id", "caissier_id", "caissier_nom", "total", "montant_recu", "monnaie", "mode_paiement",
        "date_vente", "synced", "tva_enabled", "tva_rate", "tva_amount", "total_ttc", "devise_principale_vente",
        "devise_paiement", "montant_recu_saisi", "montant_recu_principal", "monnaie_devise",
        "taux_change_applique", "activity_id", "status",
    };
    static const QSet<QString> venteItems = {
        "id", "vente_id", "user_id", "product_id", "nom_produit", "prix", "quantite", "subtotal",
    };
    return table == kVentes ? ventes : venteItems;
}

struct Insert {
    QString sql;
    SqlParams params;
};

// A plain INSERT of the row's columns; fails before touching the file when a name is not a column.
Insert insertInto(const QString& table, const SqlRow& row)
{
    if (row.columns().empty())
        throw InvalidArgument(QStringLiteral("Enregistrement vide pour la table %1.").arg(table));
    QStringList names;
    QStringList placeholders;
    Insert insert;
    for (const auto& [column, value] : row.columns()) {
        if (!columnsOf(table).contains(column))
            throw InvalidArgument(QStringLiteral("Colonne inconnue dans la table %1 : %2").arg(table, column));
        names.append(column);
        placeholders.append(QStringLiteral("?"));
        insert.params.push_back(value);
    }
    insert.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(table, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    return insert;
}

// The start of an open activity is the time of its first completed sale, whenever it was opened.
void moveActivityStartOnFirstSale(SqliteDatabase& db, const SqlRow& vente)
{
    const QString activityId = sales_sql::textOf(vente[QStringLiteral("activity_id")]);
    const QString dateVente = sales_sql::textOf(vente[QStringLiteral("date_vente")]);
    const SqlValue& userId = vente[QStringLiteral("user_id")];
    if (activityId.isEmpty() || userId.isNull() || dateVente.isEmpty())
        return;

    // Whether the count of completed sales is zero: the first one found answers, so recording stays
    // quick in an activity of thousands of sales.
    const bool hasCompletedSale =
        db.queryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ventes WHERE activity_id = ? AND user_id = ? AND ")
                          + sales_sql::isCompleted + QStringLiteral(")"),
                      {activityId, userId})
            .integer()
            .value_or(0)
        != 0;
    if (!hasCompletedSale) {
        db.execute(QStringLiteral("UPDATE activites SET date_debut = ? WHERE id = ? AND user_id = ? AND statut = ?"),
                   {dateVente, activityId, userId, QStringLiteral("ouverte")});
    }
}

const QString kReturningId = QStringLiteral(" RETURNING id");
const QString kLinesOfSale = QStringLiteral("SELECT * FROM vente_items WHERE vente_id = ? AND user_id = ? ORDER BY id ASC");

qint64 insertLine(SqliteStatement& statement, const Insert& insert)
{
    statement.bind(insert.params);
    const SqlRows rows = statement.query();
    return rows.empty() ? 0 : rows.front()[QStringLiteral("id")].integer().value_or(0);
}

// The upload's flags are committed without waiting for the disk (synchronous NORMAL, for that one
// commit): the upload would otherwise wait for the disk once per batch. A power cut may lose the last
// flags written, never a sale nor a line (their commits still wait for the disk), and a sale whose
// flag was lost is only sent again, which the back office keeps once by its id. A crash of the till
// itself loses nothing: the write has reached the system. The next commit that waits for the disk
// makes the flags before it durable too.
class CommitWithoutDiskWait {
public:
    explicit CommitWithoutDiskWait(SqliteDatabase& db)
        : db_(db), previous_(db.queryValue(QStringLiteral("PRAGMA synchronous")).integer().value_or(2))
    {
        db_.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    }
    ~CommitWithoutDiskWait()
    {
        try {
            // PRAGMA takes no bound parameter; the value is the connection's own setting, read above.
            db_.execute(QStringLiteral("PRAGMA synchronous = %1").arg(previous_));
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ SQLite : réglage synchronous non rétabli : ") + QString::fromUtf8(error.what()));
        }
    }
    CommitWithoutDiskWait(const CommitWithoutDiskWait&) = delete;
    CommitWithoutDiskWait& operator=(const CommitWithoutDiskWait&) = delete;

private:
    SqliteDatabase& db_;
    qint64 previous_;
};

} // namespace

nlohmann::ordered_json UnsyncedActivity::toJson() const
{
    nlohmann::ordered_json counts = nlohmann::ordered_json::array();
    for (const SqlRow& row : clotures)
        counts.push_back(row.toJson());
    return {{"activite", activite.toJson()}, {"clotures", std::move(counts)}};
}

void DBHelper::insertVente(const SqlRow& vente)
{
    const Insert insert = insertInto(kVentes, vente);
    SqliteDatabase& db = database();
    inTransaction(db, [&] {
        moveActivityStartOnFirstSale(db, vente);
        db.execute(insert.sql, insert.params);
    });
}

qint64 DBHelper::insertVenteItem(const SqlRow& item)
{
    const Insert insert = insertInto(kVenteItems, item);
    return insertLine(*database().prepare(insert.sql + kReturningId), insert);
}

std::vector<qint64> DBHelper::insertVenteWithItems(const SqlRow& vente, const SqlRows& items)
{
    const Insert saleInsert = insertInto(kVentes, vente);
    std::vector<Insert> lineInserts;
    for (const SqlRow& item : items)
        lineInserts.push_back(insertInto(kVenteItems, item));

    SqliteDatabase& db = database();
    return inTransaction(db, [&] {
        moveActivityStartOnFirstSale(db, vente);
        db.execute(saleInsert.sql, saleInsert.params);
        // The lines of a sale name the same columns: one statement serves them all.
        std::map<QString, std::unique_ptr<SqliteStatement>> statements;
        std::vector<qint64> lineIds;
        for (const Insert& lineInsert : lineInserts) {
            std::unique_ptr<SqliteStatement>& statement = statements[lineInsert.sql];
            if (!statement)
                statement = db.prepare(lineInsert.sql + kReturningId);
            lineIds.push_back(insertLine(*statement, lineInsert));
        }
        return lineIds;
    });
}

SqlRows DBHelper::getVenteItems(const QString& venteId, qint64 userId)
{
    return database().query(kLinesOfSale, {venteId, userId});
}

std::vector<SqlRows> linesOfSales(SqliteDatabase& db, const std::vector<std::pair<QString, qint64>>& sales)
{
    std::vector<SqlRows> lines;
    lines.reserve(sales.size());
    if (sales.empty())
        return lines;
    const std::unique_ptr<SqliteStatement> linesOfSale = db.prepare(kLinesOfSale);
    for (const auto& [venteId, userId] : sales) {
        linesOfSale->bind({venteId, userId});
        lines.push_back(linesOfSale->query());
    }
    return lines;
}

SqlRows DBHelper::getUnsyncedVentes()
{
    return database().query(QStringLiteral("SELECT * FROM ventes WHERE synced = 0"));
}

void DBHelper::markVenteAsSynced(const QString& venteId)
{
    database().execute(QStringLiteral("UPDATE ventes SET synced = 1 WHERE id = ?"), {venteId});
}

void DBHelper::markVentesAsSynced(const QStringList& venteIds)
{
    SqliteDatabase& db = database();
    const CommitWithoutDiskWait quickCommit(db);
    inTransaction(db, [&] {
        const std::unique_ptr<SqliteStatement> mark = db.prepare(QStringLiteral("UPDATE ventes SET synced = 1 WHERE id = ?"));
        for (const QString& id : venteIds) {
            mark->bind({id});
            mark->execute();
        }
    });
}

qint64 DBHelper::getUnsyncedCount()
{
    const SqlRows rows = database().query(QStringLiteral("SELECT COUNT(*) as total FROM ventes WHERE synced = 0"));
    return rows.empty() ? 0 : rows.front()[QStringLiteral("total")].integer().value_or(0);
}

void DBHelper::updateVenteStatus(const QString& venteId, const QString& status)
{
    const QString normalised = status.trimmed().toLower();
    if (normalised != QLatin1String("completed") && normalised != QLatin1String("cancelled"))
        throw InvalidArgument(QStringLiteral("Statut de vente non pris en charge : ") + status);
    database().execute(QStringLiteral("UPDATE ventes SET status = ? WHERE id = ?"), {normalised, venteId});
}

std::vector<UnsyncedActivity> DBHelper::getUnsyncedActivities()
{
    SqliteDatabase& db = database();
    const SqlRows activities = db.query(QStringLiteral(
        "SELECT a.* FROM activites a WHERE a.statut = 'cloturee' AND (a.synced = 0 OR EXISTS ("
        "SELECT 1 FROM activite_caissier_clotures c "
        "WHERE c.activity_id = a.id AND c.user_id = a.user_id AND c.synced = 0)) "
        "ORDER BY a.date_fin ASC LIMIT 100"));

    std::vector<UnsyncedActivity> pending;
    for (const SqlRow& activity : activities) {
        const QString id = sales_sql::textOf(activity[QStringLiteral("id")]);
        const SqlValue& userId = activity[QStringLiteral("user_id")];
        if (id.isEmpty() || userId.isNull())
            continue;
        SqlRows counts = db.query(QStringLiteral("SELECT * FROM activite_caissier_clotures "
                                                 "WHERE activity_id = ? AND user_id = ? ORDER BY date_cloture ASC"),
                                  {id, userId});
        pending.push_back({activity, std::move(counts)});
    }
    return pending;
}

void DBHelper::markActivityAsSynced(const QString& activityId, qint64 userId)
{
    SqliteDatabase& db = database();
    inTransaction(db, [&] {
        db.execute(QStringLiteral("UPDATE activites SET synced = 1 WHERE id = ? AND user_id = ? AND statut = ?"),
                   {activityId, userId, QStringLiteral("cloturee")});
        db.execute(QStringLiteral("UPDATE activite_caissier_clotures SET synced = 1 WHERE activity_id = ? AND user_id = ?"),
                   {activityId, userId});
    });
}
