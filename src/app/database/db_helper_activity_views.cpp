// Read-only views of activities: the closure screen's figures, the product quantities of its report,
// and the closed activities of the history screen. Nothing here writes.

#include "database/db_helper.h"

#include "database/sales_sql.h"

#include <QHash>

#include <cmath>

namespace {

// The closure screen's payment rows compare the mode untrimmed and with lists of their own: the cash
// row leaves out thirteen spellings, the Mobile Money/card row takes eleven.
const QString kClosureCash = QStringLiteral(
    "LOWER(COALESCE(mode_paiement, 'cash')) NOT IN ('electronique', 'electronic', 'card', 'carte', "
    "'carte bancaire', 'bank_card', 'mobile money', 'mobile_money', 'mobile-money', 'mobilemoney', 'mpesa', "
    "'airtel money', 'orange money')");
// A NULL mode counts as cash (read as 'cash') but never as card (read as ''). 'electronic' and
// 'mobile-money' are left out of cash but are absent here, so such a sale lands in neither row. '
// carte', with a leading space, counts as cash because nothing is trimmed.
const QString kClosureCard = QStringLiteral(
    "LOWER(COALESCE(mode_paiement, '')) IN ('electronique', 'card', 'carte', 'carte bancaire', 'bank_card', "
    "'mobile money', 'mobile_money', 'mobilemoney', 'mpesa', 'airtel money', 'orange money')");

// The subquery has its own user placeholder, so every query using it binds userId once more.
const QString kClosedActivitiesOf =
    QStringLiteral("(SELECT id FROM activites WHERE user_id = ? AND statut = 'cloturee')");

// A count or a quantity as a whole number; a sum that is not finite (never from real sales) is 0.
qint64 wholeNumber(const SqlValue& value)
{
    // The cast truncates toward zero, so 12.7 becomes 12.
    const double number = value.number().value_or(0);
    return std::isfinite(number) ? static_cast<qint64>(number) : 0;
}

} // namespace

std::optional<SqlRow> DBHelper::getActivity(const QString& activityId, qint64 userId)
{
    SqlRows rows = database().query(QStringLiteral("SELECT * FROM activites WHERE id = ? AND user_id = ? LIMIT 1"),
                                    {activityId, userId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

ActivityFigures DBHelper::getActivityFigures(const QString& activityId, qint64 userId)
{
    SqliteDatabase& db = database();
    // One aggregate row without GROUP BY, so rows.front() always exists. Counts go through
    // wholeNumber; amounts stay doubles.
    const SqlRows rows = db.query(
        QStringLiteral("SELECT COUNT(*) AS nombre_ventes, COALESCE(SUM(%1), 0) AS chiffre_affaires, "
                       "COALESCE(SUM(CASE WHEN %2 THEN 1 ELSE 0 END), 0) AS nombre_especes, "
                       "COALESCE(SUM(CASE WHEN %2 THEN %1 ELSE 0 END), 0) AS total_especes, "
                       "COALESCE(SUM(CASE WHEN %3 THEN 1 ELSE 0 END), 0) AS nombre_carte, "
                       "COALESCE(SUM(CASE WHEN %3 THEN %1 ELSE 0 END), 0) AS total_carte "
                       "FROM ventes WHERE activity_id = ? AND user_id = ? AND %4")
            .arg(sales_sql::amount, kClosureCash, kClosureCard, sales_sql::isCompleted),
        {activityId, userId});
    ActivityFigures figures;
    const SqlRow& row = rows.front();
    figures.nombreVentes = wholeNumber(row[QStringLiteral("nombre_ventes")]);
    figures.chiffreAffaires = row[QStringLiteral("chiffre_affaires")].number().value_or(0);
    figures.nombreEspeces = wholeNumber(row[QStringLiteral("nombre_especes")]);
    figures.totalEspeces = row[QStringLiteral("total_especes")].number().value_or(0);
    figures.nombreCarte = wholeNumber(row[QStringLiteral("nombre_carte")]);
    figures.totalCarte = row[QStringLiteral("total_carte")].number().value_or(0);

    // Only items of completed sales are counted, and a NULL status counts as completed. Both the
    // sale and the item must belong to userId, which is why userId is bound twice.
    const SqlValue articles = db.queryValue(
        QStringLiteral("SELECT COALESCE(SUM(vi.quantite), 0) AS quantite FROM vente_items vi "
                       "INNER JOIN ventes v ON v.id = vi.vente_id "
                       "WHERE v.activity_id = ? AND v.user_id = ? "
                       "AND LOWER(COALESCE(v.status, 'completed')) = 'completed' AND vi.user_id = ?"),
        {activityId, userId, userId});
    figures.articlesVendus = wholeNumber(articles);
    return figures;
}

std::vector<ActivityProductQuantity> DBHelper::getActivityProductQuantities(const QString& activityId, qint64 userId)
{
    // Equal quantities come in name order, so the report prints the same way every time.
    const SqlRows rows = database().query(
        QStringLiteral("SELECT vi.nom_produit AS nom, SUM(vi.quantite) AS qte FROM vente_items vi "
                       "INNER JOIN ventes v ON v.id = vi.vente_id "
                       "WHERE v.activity_id = ? AND v.user_id = ? "
                       "AND LOWER(COALESCE(v.status, 'completed')) = 'completed' AND vi.user_id = ? "
                       "GROUP BY vi.nom_produit ORDER BY qte DESC, nom ASC"),
        {activityId, userId, userId});
    std::vector<ActivityProductQuantity> quantities;
    quantities.reserve(rows.size());
    for (const SqlRow& row : rows)
        quantities.push_back({sales_sql::textOf(row[QStringLiteral("nom")]), row[QStringLiteral("qte")]});
    return quantities;
}

std::vector<ClosedActivity> DBHelper::getClosedActivities(qint64 userId)
{
    SqliteDatabase& db = database();
    std::vector<ClosedActivity> activities;
    QHash<QString, size_t> indexById;
    // Latest closures come first. indexById records each activity's position, so the turnovers and
    // records fetched below attach without a search.
    for (SqlRow& row : db.query(QStringLiteral("SELECT * FROM activites WHERE user_id = ? AND statut = ? "
                                               "ORDER BY date_fin DESC, date_debut DESC"),
                                {userId, QStringLiteral("cloturee")})) {
        indexById.insert(sales_sql::textOf(row[QStringLiteral("id")]), activities.size());
        // Each activity starts with turnover 0 and no records. An activity without completed sales
        // keeps 0.
        activities.push_back({std::move(row), 0, {}});
    }
    if (activities.empty())
        return activities;

    // One pass over the sales of every closed activity rather than one query per activity. The same
    // sales count as on the closure screen: a cancelled sale took nothing in.
    const SqlRows turnovers = db.query(
        QStringLiteral("SELECT activity_id, COALESCE(SUM(%1), 0) AS chiffre_affaires FROM ventes "
                       "WHERE user_id = ? AND activity_id IN %2 AND %3 GROUP BY activity_id")
            .arg(sales_sql::amount, kClosedActivitiesOf, sales_sql::isCompleted),
        {userId, userId});
    for (const SqlRow& row : turnovers) {
        const auto found = indexById.constFind(sales_sql::textOf(row[QStringLiteral("activity_id")]));
        // A row whose activity_id matches no listed activity is skipped.
        if (found != indexById.constEnd())
            activities[*found].chiffreAffaires = row[QStringLiteral("chiffre_affaires")].number().value_or(0);
    }

    // Ordering by activity and then date_cloture appends each activity's records in the order they
    // were counted.
    SqlRows records = db.query(QStringLiteral("SELECT * FROM activite_caissier_clotures "
                                              "WHERE user_id = ? AND activity_id IN %1 "
                                              "ORDER BY activity_id, date_cloture ASC")
                                   .arg(kClosedActivitiesOf),
                               {userId, userId});
    for (SqlRow& record : records) {
        const auto found = indexById.constFind(sales_sql::textOf(record[QStringLiteral("activity_id")]));
        if (found != indexById.constEnd())
            activities[*found].clotures.push_back(std::move(record));
    }
    return activities;
}
