// The activity ledger: the merchant's open activity, the cashiers' counts and their summaries. Closing
// an activity lives in db_helper_activity_closure.cpp.

#include "database/db_helper.h"

#include "database/sales_sql.h"
#include "models/count_difference.h"
#include "platform/platform.h"

#include <cmath>

namespace {

// Status text an activity keeps while it is open. Every lookup in this file filters on it.
const QString kOuverte = QStringLiteral("ouverte");

// Timestamp for date_debut and date_cloture, read from the platform clock and written as local ISO
// text.
QString nowText() { return localIsoText(platform::clock().now()); }

// True only when the activity exists, belongs to userId and is still open. A closed activity, or
// one owned by another user, gives false.
bool isOpenActivityOf(SqliteDatabase& db, const QString& activityId, qint64 userId)
{
    return !db.query(QStringLiteral("SELECT id FROM activites WHERE id = ? AND user_id = ? AND statut = ? LIMIT 1"),
                     {activityId, userId, kOuverte})
                .empty();
}

// If the user has several open rows, the one with the latest date_debut wins. No open row gives
// nullopt.
std::optional<SqlRow> openActivityOf(SqliteDatabase& db, qint64 userId)
{
    SqlRows rows = db.query(
        QStringLiteral("SELECT * FROM activites WHERE user_id = ? AND statut = ? ORDER BY date_debut DESC LIMIT 1"),
        {userId, kOuverte});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Builds the row first and binds its values in append order, so the append order must match the
// INSERT column list. The same row is returned, so the caller sees the exact date_debut text that
// was stored. A new activity starts with total_theorique 0 and with the count, difference and
// justification NULL.
SqlRow insertActivity(SqliteDatabase& db, qint64 userId, const QString& activityId)
{
    SqlRow row;
    row.append(QStringLiteral("id"), activityId);
    row.append(QStringLiteral("user_id"), userId);
    row.append(QStringLiteral("date_debut"), nowText());
    row.append(QStringLiteral("date_fin"), nullptr);
    row.append(QStringLiteral("statut"), kOuverte);
    row.append(QStringLiteral("total_theorique"), 0.0);
    row.append(QStringLiteral("montant_compte"), nullptr);
    row.append(QStringLiteral("ecart"), nullptr);
    row.append(QStringLiteral("justification"), nullptr);
    row.append(QStringLiteral("synced"), 0);
    row.append(QStringLiteral("approved"), 0);

    SqlParams values;
    for (const auto& column : row.columns())
        values.push_back(column.second);
    db.execute(QStringLiteral("INSERT INTO activites (id, user_id, date_debut, date_fin, statut, total_theorique, "
                              "montant_compte, ecart, justification, synced, approved) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               values);
    return row;
}

// Completed-sale figures of one cashier in one activity. Every field is 0 when the cashier has no
// such sale.
struct CashierFigures {
    qint64 nombreVentes = 0;
    double totalVentes = 0;
    double totalElectronique = 0;
};

// A cashier is known by id; sales recorded without a cashier id are told apart by the name alone.
CashierFigures cashierFigures(SqliteDatabase& db, const QString& activityId, qint64 userId,
                              std::optional<qint64> caissierId, const QString& caissierNom)
{
    // The optional id is bound three times: as the first null test, as the caissier_id comparison,
    // and as the second null test. With an id, only caissier_id decides. Without one, the name
    // decides, and a NULL stored name reads as ''. For example, an empty caissierNom matches sales
    // recorded with no name.
    const SqlValue id(caissierId);
    const SqlRows rows = db.query(
        QStringLiteral("SELECT COUNT(*) AS nombre_ventes, COALESCE(SUM(%1), 0) AS total_ventes, "
                       "COALESCE(SUM(CASE WHEN %2 THEN %1 ELSE 0 END), 0) AS total_electronique "
                       "FROM ventes WHERE activity_id = ? AND user_id = ? AND %3 "
                       "AND ((? IS NOT NULL AND caissier_id = ?) OR (? IS NULL AND COALESCE(caissier_nom, '') = ?))")
            .arg(sales_sql::amount, sales_sql::isElectronic, sales_sql::isCompleted),
        {activityId, userId, id, id, id, caissierNom});
    CashierFigures figures;
    // COUNT without GROUP BY returns one row. The value_or defaults only cover NULL values.
    if (!rows.empty()) {
        figures.nombreVentes = rows.front()[QStringLiteral("nombre_ventes")].integer().value_or(0);
        figures.totalVentes = rows.front()[QStringLiteral("total_ventes")].number().value_or(0);
        figures.totalElectronique = rows.front()[QStringLiteral("total_electronique")].number().value_or(0);
    }
    return figures;
}

// The record of a cashier in an activity. Without a cashier id the name tells records apart, so that a
// second save replaces the first instead of adding a record the closure would count twice.
const QString kSameCashierRecord = QStringLiteral(
    "((?3 IS NOT NULL AND caissier_id = ?3) OR (?3 IS NULL AND caissier_id IS NULL AND caissier_nom = ?4))");

// The query uses numbered placeholders, so the four values must stay in the order activityId,
// userId, cashier id, name to match ?1 to ?4 here and in kSameCashierRecord.
std::optional<QString> existingRecordId(SqliteDatabase& db, const QString& activityId, qint64 userId,
                                        std::optional<qint64> caissierId, const QString& caissierNom)
{
    const SqlRows rows = db.query(QStringLiteral("SELECT id FROM activite_caissier_clotures "
                                                 "WHERE activity_id = ?1 AND user_id = ?2 AND ")
                                      + kSameCashierRecord + QStringLiteral(" LIMIT 1"),
                                  {activityId, userId, SqlValue(caissierId), caissierNom});
    if (rows.empty())
        return std::nullopt;
    return sales_sql::textOf(rows.front()[QStringLiteral("id")]);
}

// Reads one grouped row of getActivityCashierSummaries. Missing sums and counts become 0, while
// caissierId stays empty for sales recorded without a cashier id.
ActivityCashierSummary summaryFromRow(const SqlRow& row)
{
    ActivityCashierSummary summary;
    summary.caissierId = row[QStringLiteral("caissier_id")].integer();
    summary.caissierNom = sales_sql::textOf(row[QStringLiteral("caissier_nom")]);
    summary.nombreVentes = row[QStringLiteral("nombre_ventes")].integer().value_or(0);
    summary.totalVentes = row[QStringLiteral("total_ventes")].number().value_or(0);
    summary.especesTheoriques = row[QStringLiteral("especes_theoriques")].number().value_or(0);
    summary.totalElectronique = row[QStringLiteral("total_electronique")].number().value_or(0);
    summary.nombrePaiementsEspeces = row[QStringLiteral("nombre_paiements_especes")].integer().value_or(0);
    summary.nombrePaiementsElectroniques = row[QStringLiteral("nombre_paiements_electroniques")].integer().value_or(0);
    return summary;
}

// Copies the saved count first. When a cash amount was counted, the stored difference is replaced
// by one recomputed against the cashier's current total sales, so sales recorded after the count
// change the difference and the status. Without a counted amount, the stored difference stays and
// statutCaisse is not set.
void applyCount(ActivityCashierSummary& summary, const SqlRow& record)
{
    summary.especesComptees = record[QStringLiteral("especes_comptees")].number();
    summary.ecartEspeces = record[QStringLiteral("ecart_especes")].number();
    summary.justification = record[QStringLiteral("justification")].text();
    if (!summary.especesComptees)
        return;
    const double difference = count_difference::of(*summary.especesComptees, summary.totalVentes);
    summary.ecartEspeces = difference;
    if (count_difference::isShortfall(difference))
        summary.statutCaisse = statut_caisse::manquant;
    else if (count_difference::isSurplus(difference))
        summary.statutCaisse = statut_caisse::surplus;
    else
        summary.statutCaisse = statut_caisse::correct;
}

} // namespace

std::optional<SqlRow> DBHelper::getOpenActivity(qint64 userId)
{
    return openActivityOf(database(), userId);
}

// The lookup and the insert run in one transaction, so they commit together. newActivityId is used
// only when nothing is open; otherwise the existing row is returned unchanged.
SqlRow DBHelper::ensureOpenActivity(qint64 userId, const QString& newActivityId)
{
    SqliteDatabase& db = database();
    return inTransaction(db, [&] {
        if (std::optional<SqlRow> open = openActivityOf(db, userId))
            return std::move(*open);
        return insertActivity(db, userId, newActivityId);
    });
}

// Inserts without looking for an open activity. If one already exists, getOpenActivity then
// returns whichever has the later date_debut.
SqlRow DBHelper::createActivity(qint64 userId, const QString& activityId)
{
    return insertActivity(database(), userId, activityId);
}

void DBHelper::recordCashierActivityCount(const QString& activityId, std::optional<qint64> caissierId,
                                          const QString& caissierNom, const QString& newRecordId,
                                          const std::optional<QString>& justification, double countedAmount,
                                          qint64 userId)
{
    // Checked before any database work. NaN, infinity and -0.01 are refused; 0 is accepted.
    if (!std::isfinite(countedAmount) || countedAmount < 0)
        throw InvalidArgument(QStringLiteral("Le montant d’espèces compté doit être valide."));

    SqliteDatabase& db = database();
    inTransaction(db, [&] {
        // Refuses a count for an activity that is closed or belongs to another user.
        if (!isOpenActivityOf(db, activityId, userId))
            throw AppError(QStringLiteral("Activité ouverte introuvable."));

        const CashierFigures figures = cashierFigures(db, activityId, userId, caissierId, caissierNom);
        // The count is compared against the cashier's total of completed sales in every payment
        // mode. That same total is what gets stored as especes_theoriques.
        const double reference = figures.totalVentes;
        const double difference = count_difference::of(countedAmount, reference);
        // A whitespace-only justification counts as none. For example, "   " trims to empty: it is
        // refused when the difference needs a justification, and otherwise it is stored as NULL.
        const QString explanation = justification.value_or(QString()).trimmed();
        if (count_difference::needsJustification(difference) && explanation.isEmpty())
            throw InvalidArgument(QStringLiteral("Une justification est obligatoire en cas de manque ou de surplus."));

        const SqlValue storedJustification = explanation.isEmpty() ? SqlValue() : SqlValue(explanation);
        // The order must follow the columns date_cloture, total_ventes, nombre_ventes,
        // especes_theoriques, especes_comptees, ecart_especes, total_electronique and
        // justification, because both statements below splice this list in as-is.
        const SqlParams figuresAndCount = {nowText(),           figures.totalVentes, figures.nombreVentes,
                                           reference,           countedAmount,       difference,
                                           figures.totalElectronique, storedJustification};
        const std::optional<QString> recordId = existingRecordId(db, activityId, userId, caissierId, caissierNom);
        // Updating in place keeps one record per cashier across repeat saves, and resets synced to
        // 0. caissier_id IS ? also matches NULL to NULL, so a record saved without an id can still
        // be updated.
        if (recordId) {
            SqlParams params = {caissierNom};
            params.insert(params.end(), figuresAndCount.begin(), figuresAndCount.end());
            params.insert(params.end(), {*recordId, activityId, userId, SqlValue(caissierId)});
            db.execute(QStringLiteral("UPDATE activite_caissier_clotures SET caissier_nom = ?, date_cloture = ?, "
                                      "total_ventes = ?, nombre_ventes = ?, especes_theoriques = ?, "
                                      "especes_comptees = ?, ecart_especes = ?, total_electronique = ?, "
                                      "justification = ?, synced = 0 "
                                      "WHERE id = ? AND activity_id = ? AND user_id = ? AND caissier_id IS ?"),
                       params);
        } else {
            // Five identity values plus the eight figures fill the thirteen placeholders. synced
            // is written as the literal 0.
            SqlParams params = {newRecordId, activityId, userId, SqlValue(caissierId), caissierNom};
            params.insert(params.end(), figuresAndCount.begin(), figuresAndCount.end());
            db.execute(QStringLiteral("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, "
                                      "caissier_nom, date_cloture, total_ventes, nombre_ventes, especes_theoriques, "
                                      "especes_comptees, ecart_especes, total_electronique, justification, synced) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
                       params);
        }
    });
}

void DBHelper::saveMyActivityCashierCount(const QString& activityId, std::optional<qint64> caissierId,
                                          std::optional<qint64> activeCaissierId, const QString& caissierNom,
                                          const QString& newRecordId, double countedAmount,
                                          const std::optional<QString>& justification, qint64 userId)
{
    // The two optionals are compared whole: 7 against 7 passes, nullopt against nullopt passes,
    // and nullopt against 7 throws.
    if (caissierId != activeCaissierId)
        throw InvalidArgument(QStringLiteral("Tu ne peux enregistrer ou modifier que ton propre bilan."));
    recordCashierActivityCount(activityId, caissierId, caissierNom, newRecordId, justification, countedAmount,
                               userId);
}

// Matches by cashier id only, so a record saved without an id is never returned here.
std::optional<SqlRow> DBHelper::getCashierActivityClosure(const QString& activityId, qint64 caissierId,
                                                          qint64 userId)
{
    SqlRows rows = database().query(QStringLiteral("SELECT * FROM activite_caissier_clotures "
                                                   "WHERE activity_id = ? AND user_id = ? AND caissier_id = ? LIMIT 1"),
                                    {activityId, userId, caissierId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::vector<ActivityCashierSummary> DBHelper::getActivityCashierSummaries(const QString& activityId, qint64 userId)
{
    // TRIM then NULLIF turns '' and '   ' into NULL, so those names and NULL names all display as
    // 'Caissier non identifié'. The outer GROUP BY uses this display name, so 'Awa' and 'Awa '
    // under the same id merge into one row. Rows come in order of each cashier's first sale.
    static const QString displayName =
        QStringLiteral("COALESCE(NULLIF(TRIM(caissier_nom), ''), 'Caissier non identifié')");
    // The sales are first summed per cashier, name and payment mode as stored; the mode rules then
    // read a few dozen groups instead of every sale of a long activity. Same figures, half the time.
    const SqlRows rows = database().query(
        QStringLiteral("SELECT caissier_id, %1 AS caissier_nom, SUM(sales) AS nombre_ventes, "
                       "COALESCE(SUM(amount), 0) AS total_ventes, "
                       "COALESCE(SUM(CASE WHEN %2 THEN amount ELSE 0 END), 0) AS especes_theoriques, "
                       "COALESCE(SUM(CASE WHEN %3 THEN amount ELSE 0 END), 0) AS total_electronique, "
                       "SUM(CASE WHEN %4 THEN sales ELSE 0 END) AS nombre_paiements_especes, "
                       "SUM(CASE WHEN %3 THEN sales ELSE 0 END) AS nombre_paiements_electroniques "
                       "FROM (SELECT caissier_id, caissier_nom, mode_paiement, COUNT(*) AS sales, SUM(%5) AS amount, "
                       "MIN(date_vente) AS first_sale FROM ventes WHERE activity_id = ? AND user_id = ? AND %6 "
                       "GROUP BY caissier_id, caissier_nom, mode_paiement) "
                       "GROUP BY caissier_id, %1 ORDER BY MIN(first_sale) ASC")
            .arg(displayName, sales_sql::isCash, sales_sql::isElectronic, sales_sql::isCashPayment,
                 sales_sql::amount, sales_sql::isCompleted),
        {activityId, userId});

    std::vector<ActivityCashierSummary> summaries;
    for (const SqlRow& row : rows) {
        ActivityCashierSummary summary = summaryFromRow(row);
        // Only groups with a cashier id get their saved count applied, with one lookup per row.
        // Groups without an id keep no count.
        if (summary.caissierId) {
            if (const std::optional<SqlRow> record = getCashierActivityClosure(activityId, *summary.caissierId, userId))
                applyCount(summary, *record);
        }
        summaries.push_back(std::move(summary));
    }
    return summaries;
}
