// Closing an activity: every cashier who sold must have counted; the activity then keeps its turnover,
// the amounts counted, their total difference and a digest of the cashiers whose count was off.

#include "database/db_helper.h"

#include "database/sales_sql.h"
#include "platform/platform.h"


namespace {

// Finds cashiers with an id who have completed sales but no record for this activity; a NULL
// status counts as completed. It then throws naming them, for example "…pour Awa, Ben.". Sales
// without a cashier id never block the closure here.
void refuseUncountedCashiers(SqliteDatabase& db, const QString& activityId, const SqlValue& userId)
{
    const SqlRows uncounted = db.query(
        QStringLiteral("SELECT DISTINCT v.caissier_id, "
                       "COALESCE(NULLIF(TRIM(v.caissier_nom), ''), 'Caissier non identifié') AS caissier_nom "
                       "FROM ventes v LEFT JOIN activite_caissier_clotures c "
                       "ON c.activity_id = v.activity_id AND c.user_id = v.user_id AND c.caissier_id = v.caissier_id "
                       "WHERE v.activity_id = ? AND v.user_id = ? "
                       "AND LOWER(COALESCE(v.status, 'completed')) = 'completed' "
                       "AND v.caissier_id IS NOT NULL AND c.id IS NULL"),
        {activityId, userId});
    if (uncounted.empty())
        return;
    QStringList names;
    for (const SqlRow& row : uncounted) {
        const QString name = sales_sql::textOf(row[QStringLiteral("caissier_nom")]);
        names.append(name.isEmpty() ? QStringLiteral("Caissier") : name);
    }
    throw AppError(QStringLiteral("Clôture impossible : bilan non enregistré pour ") + names.join(QStringLiteral(", "))
                   + QStringLiteral("."));
}

// "Awa: MANQUANT (-1500.00) ; Ben: SURPLUS (+250.00)", in count order; empty when every count matched.
// Differences are judged rounded to a billionth, as when they were saved (models/count_difference.h).
QString justificationDigest(SqliteDatabase& db, const QString& activityId, const SqlValue& userId)
{
    // Rounding to nine places happens before the 0.01 threshold. A stored -0.009999999999 rounds
    // to -0.01 and is listed, while -0.0099 is left out.
    const SqlRows offCounts = db.query(QStringLiteral("SELECT caissier_nom, ecart_especes FROM activite_caissier_clotures "
                                                      "WHERE activity_id = ? AND user_id = ? AND ABS(ROUND(ecart_especes, 9)) >= 0.01 "
                                                      "ORDER BY date_cloture ASC"),
                                       {activityId, userId});
    QStringList parts;
    for (const SqlRow& row : offCounts) {
        const double difference = row[QStringLiteral("ecart_especes")].number().value_or(0);
        parts.append(QStringLiteral("%1: %2 (%3%4)")
                         .arg(sales_sql::textOf(row[QStringLiteral("caissier_nom")]),
                              difference >= 0 ? QStringLiteral("SURPLUS") : QStringLiteral("MANQUANT"),
                              difference > 0 ? QStringLiteral("+") : QString(),
                              QString::number(difference, 'f', 2)));
    }
    return parts.join(QStringLiteral(" ; "));
}

} // namespace

void DBHelper::closeActivity(const QString& activityId)
{
    SqliteDatabase& db = database();
    // The whole closure is one transaction, so any throw below leaves the activity open and
    // unchanged.
    inTransaction(db, [&] {
        const SqlRows open = db.query(QStringLiteral("SELECT * FROM activites WHERE id = ? AND statut = ? LIMIT 1"),
                                      {activityId, QStringLiteral("ouverte")});
        if (open.empty())
            throw AppError(QStringLiteral("Cette activité est déjà clôturée ou introuvable."));
        // The owner is read from the activity row itself, so every later query is scoped to the
        // user who opened it.
        const SqlValue userId = open.front()[QStringLiteral("user_id")];

        refuseUncountedCashiers(db, activityId, userId);

        // Turnover counts every completed sale, including sales of cashiers without an id.
        const SqlValue turnover = db.queryValue(
            QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM ventes WHERE activity_id = ? AND user_id = ? AND %2")
                .arg(sales_sql::amount, sales_sql::isCompleted),
            {activityId, userId});

        const SqlRows reports = db.query(
            QStringLiteral("SELECT COUNT(*) AS nombre_rapports, COALESCE(SUM(especes_comptees), 0) AS total_compte, "
                           "COALESCE(SUM(ecart_especes), 0) AS ecart_total "
                           "FROM activite_caissier_clotures WHERE activity_id = ? AND user_id = ?"),
            {activityId, userId});
        // An aggregate without GROUP BY always returns one row, so front() exists. The zero check
        // catches an activity with no record at all, which refuseUncountedCashiers lets through
        // when no sale carries a cashier id.
        const SqlRow& totals = reports.front();
        if (totals[QStringLiteral("nombre_rapports")].integer().value_or(0) == 0)
            throw AppError(QStringLiteral("Clôture impossible : aucun bilan individuel enregistré."));

        const QString digest = justificationDigest(db, activityId, userId);
        // montant_compte sums the counts and ecart sums the differences; for example, -1500 and
        // +250 give -1250. The repeated statut test in WHERE only updates a row that is still
        // open. An empty digest is stored as NULL.
        db.execute(QStringLiteral("UPDATE activites SET date_fin = ?, statut = 'cloturee', total_theorique = ?, "
                                  "montant_compte = ?, ecart = ?, justification = ?, synced = 0, approved = 0 "
                                  "WHERE id = ? AND statut = ?"),
                   {localIsoText(platform::clock().now()), turnover.number().value_or(0),
                    totals[QStringLiteral("total_compte")].number().value_or(0),
                    totals[QStringLiteral("ecart_total")].number().value_or(0),
                    digest.isEmpty() ? SqlValue() : SqlValue(digest), activityId, QStringLiteral("ouverte")});
    });
}
