/*
 * Builds the back office's JSON reports from the sales and sale_items tables. Each report starts
 * from completedSales, which turns a ReportScope into a WHERE text on alias s plus its bound
 * values; the report reuses that one filter in every query, so conditions and parameters must stay
 * in step. figuresByCurrency sums totals per currency in SQL. inMainCurrency converts them to the
 * merchant's main currency before they are added together, while the per-currency figures are kept
 * unconverted. Dates in the output come from ServerClock::today and from the tills' date_vente
 * text.
 */
#include "store/report_queries.h"

#include "store/server_clock.h"

#include <cmath>

namespace {

// Every ? in where has one entry in params, in the same order. A caller that appends its own ?,
// such as LIMIT, must push that value last.
struct SalesFilter {
    QString where;      // conditions on the table alias "s", fixed text of this file
    SqlParams params;
};

// An activity id wins over the day limit: with one, sales of any date in that activity count.
// Without one, the flag keeps only today's sales, and false keeps all dates. The cashier condition
// is added in both cases. E.g. merchant 1, no activity, cashier 3 and the flag give three values:
// 1, today, 3.
SalesFilter completedSales(const ReportScope& scope, bool todayWithoutActivity)
{
    SalesFilter filter{QStringLiteral("s.merchant_id = ? AND s.status = 'completed'"), {scope.merchantId}};
    if (scope.activityId) {
        filter.where += QStringLiteral(" AND s.activity_id = ?");
        filter.params.push_back(*scope.activityId);
    } else if (todayWithoutActivity) {
        // Compares the yyyy-MM-dd part of the till's date of sale with the server's local date.
        filter.where += QStringLiteral(" AND substr(s.date_vente, 1, 10) = ?");
        filter.params.push_back(ServerClock::today());
    }
    if (scope.caissierId) {
        filter.where += QStringLiteral(" AND s.caissier_id = ?");
        filter.params.push_back(*scope.caissierId);
    }
    return filter;
}

// Whole quantities go out as JSON integers, others as reals.
Json quantity(double value)
{
    // E.g. 3.0 goes out as 3 and 2.5 stays 2.5. Infinities and NaN stay reals, since the cast
    // could not hold them.
    if (std::isfinite(value) && std::floor(value) == value)
        return static_cast<qint64>(value);
    return value;
}

std::string textOrEmpty(const SqlValue& value) { return value.text().value_or(QString()).toStdString(); }

// Fields shared by both dated reports. activity_id and caissier_id are JSON null when the scope
// leaves them out. date is the server's today even when an activity scope spans other days.
Json scopeFields(const ReportScope& scope, const MerchantSettings& merchant)
{
    return {{"date", ServerClock::today().toStdString()},
            {"mode_activite", merchant.modeActivite.toStdString()},
            {"activity_id", scope.activityId ? Json(scope.activityId->toStdString()) : Json()},
            {"caissier_id", scope.caissierId ? Json(*scope.caissierId) : Json()}};
}

struct CurrencyFigures {
    QString devise;
    qint64 tickets = 0;
    double total = 0;
    double received = 0;
    double change = 0;
    double vat = 0;
};

// One entry per currency in the filtered sales, sorted by code, with COALESCE turning sums of NULL
// columns into 0. No matching sales give an empty vector, since GROUP BY then yields no groups.
std::vector<CurrencyFigures> figuresByCurrency(SqliteDatabase& database, const SalesFilter& filter)
{
    std::vector<CurrencyFigures> figures;
    const SqlRows rows = database.query(
        QStringLiteral("SELECT s.devise AS devise, COUNT(*) AS tickets, COALESCE(SUM(s.amount), 0) AS total, "
                       "COALESCE(SUM(s.montant_recu), 0) AS received, COALESCE(SUM(s.monnaie), 0) AS change, "
                       "COALESCE(SUM(s.tva_amount), 0) AS vat FROM sales s WHERE ")
            + filter.where + QStringLiteral(" GROUP BY s.devise ORDER BY s.devise"),
        filter.params);
    for (const SqlRow& row : rows) {
        figures.push_back({row["devise"].text().value_or(QString()), row["tickets"].integer().value_or(0),
                           row["total"].number().value_or(0), row["received"].number().value_or(0),
                           row["change"].number().value_or(0), row["vat"].number().value_or(0)});
    }
    return figures;
}

// An amount of `currency` in the merchant's main currency, at the merchant's rate.
double inMainCurrency(double amount, const QString& currency, const MerchantSettings& merchant)
{
    // With the same currency or no positive rate, the amount is unchanged. Only CDF and USD
    // convert: e.g. a CDF merchant at rate 2800 gets 10 USD as 28000, and a USD merchant at that
    // rate gets 28000 CDF as 10. Any other pair passes unchanged.
    if (currency == merchant.currencyCode || merchant.usdExchangeRate <= 0)
        return amount;
    if (merchant.currencyCode == QStringLiteral("CDF") && currency == QStringLiteral("USD"))
        return amount * merchant.usdExchangeRate;
    if (merchant.currencyCode == QStringLiteral("USD") && currency == QStringLiteral("CDF"))
        return amount / merchant.usdExchangeRate;
    return amount;
}

// Zero tickets give 0 instead of a division by zero.
double average(double total, qint64 tickets) { return tickets > 0 ? total / static_cast<double>(tickets) : 0.0; }

// "HH:mm" of a till's date of sale ("2025-03-12T18:40:05.123"); other texts as they are.
std::string timeOfDay(const SqlValue& dateVente)
{
    const QString text = dateVente.text().value_or(QString());
    // mid(11, 5) takes characters 11 to 15, e.g. "18:40" of the example. A NULL value gives an
    // empty text.
    return (text.size() >= 16 ? text.mid(11, 5) : text).toStdString();
}

} // namespace

Json ReportQueries::lastSales(const ReportScope& scope, int limit)
{
    // No day limit here: without an activity, the latest sales of any date are listed.
    SalesFilter filter = completedSales(scope, false);
    // The limit's value goes after the filter's values because its ? comes last in the query.
    filter.params.push_back(limit);
    Json sales = Json::array();
    for (const SqlRow& row : database_.query(
             QStringLiteral("SELECT s.* FROM sales s WHERE ") + filter.where +
                 QStringLiteral(" ORDER BY s.date_vente DESC, s.received_at DESC LIMIT ?"),
             filter.params)) {
        // total_ttc is the stored amount in the sale's own currency, unconverted. The fields sent
        // through toJson keep NULL as JSON null.
        sales.push_back({{"id_local", textOrEmpty(row["id_local"])},
                         {"date_vente", row["date_vente"].toJson()},
                         {"total_ttc", row["amount"].number().value_or(0)},
                         {"devise_principale_vente", textOrEmpty(row["devise"])},
                         {"mode_paiement", row["mode_paiement"].toJson()},
                         {"caissier_id", row["caissier_id"].toJson()},
                         {"caissier_nom", row["caissier_nom"].toJson()},
                         {"activity_id", row["activity_id"].toJson()},
                         {"status", textOrEmpty(row["status"])}});
    }
    return sales;
}

Json ReportQueries::dailyReport(const ReportScope& scope, const MerchantSettings& merchant)
{
    const SalesFilter filter = completedSales(scope, true);
    Json products = Json::array();
    // Quantities are summed per product name. Each line joins its sale by merchant and sale id, so
    // the sale's status, date, activity and cashier filter the lines. Equal quantities are ordered
    // by name.
    for (const SqlRow& row : database_.query(
             QStringLiteral("SELECT i.nom_produit AS nom_produit, SUM(i.quantite) AS total_qte "
                            "FROM sale_items i JOIN sales s "
                            "ON s.merchant_id = i.merchant_id AND s.id_local = i.sale_id WHERE ") +
                 filter.where + QStringLiteral(" GROUP BY i.nom_produit ORDER BY total_qte DESC, i.nom_produit"),
             filter.params)) {
        products.push_back({{"nom_produit", row["nom_produit"].toJson()},
                            {"total_qte", quantity(row["total_qte"].number().value_or(0))}});
    }
    qint64 tickets = 0;
    double cdf = 0;
    double usd = 0;
    double overall = 0;
    // Every currency other than USD goes into the cdf total, while overall converts each one. E.g.
    // 50000 CDF and 10 USD at rate 2800 give total_cdf 50000, total_usd 10 and total 78000 for a
    // CDF merchant.
    for (const CurrencyFigures& figures : figuresByCurrency(database_, filter)) {
        tickets += figures.tickets;
        (figures.devise == QStringLiteral("USD") ? usd : cdf) += figures.total;
        overall += inMainCurrency(figures.total, figures.devise, merchant);
    }
    Json report = {{"status", "success"}};
    report.update(scopeFields(scope, merchant));
    report["products"] = std::move(products);
    report["tickets"] = tickets;
    report["totaux_par_devise"] = {{"CDF", cdf}, {"USD", usd}};
    report["total_cdf"] = cdf;
    report["total_usd"] = usd;
    report["total"] = overall;
    report["devise_principale"] = merchant.currencyCode.toStdString();
    return report;
}

Json ReportQueries::todaySummary(const ReportScope& scope, const MerchantSettings& merchant)
{
    const SalesFilter filter = completedSales(scope, true);
    qint64 tickets = 0;
    double total = 0;
    double received = 0;
    double change = 0;
    double vat = 0;
    Json perCurrency = Json::array();
    // The headline sums are converted before adding. Each per-currency entry keeps its own
    // unconverted figures and its own average.
    for (const CurrencyFigures& figures : figuresByCurrency(database_, filter)) {
        tickets += figures.tickets;
        total += inMainCurrency(figures.total, figures.devise, merchant);
        received += inMainCurrency(figures.received, figures.devise, merchant);
        change += inMainCurrency(figures.change, figures.devise, merchant);
        vat += inMainCurrency(figures.vat, figures.devise, merchant);
        perCurrency.push_back({{"devise", figures.devise.toStdString()},
                               {"tickets", figures.tickets},
                               {"total_vendu", figures.total},
                               {"moyenne_ticket", average(figures.total, figures.tickets)},
                               {"total_encaisse", figures.received},
                               {"monnaie", figures.change},
                               {"tva", figures.vat}});
    }
    // An aggregate without GROUP BY returns one row, so front() has a row even with no sales. MIN
    // and MAX are then NULL and both times come out empty.
    const SqlRow span = database_.query(QStringLiteral("SELECT MIN(s.date_vente) AS first, MAX(s.date_vente) AS last "
                                                       "FROM sales s WHERE ") + filter.where,
                                        filter.params).front();
    // LIMIT 1 keeps the best seller; equal quantities are settled by name order.
    const SqlRows top = database_.query(
        QStringLiteral("SELECT i.nom_produit AS nom_produit, SUM(i.quantite) AS quantite FROM sale_items i JOIN sales s "
                       "ON s.merchant_id = i.merchant_id AND s.id_local = i.sale_id WHERE ") +
            filter.where + QStringLiteral(" GROUP BY i.nom_produit ORDER BY quantite DESC, i.nom_produit LIMIT 1"),
        filter.params);

    Json summary = {{"status", "success"}};
    summary.update(scopeFields(scope, merchant));
    summary["tickets"] = tickets;
    summary["total_vendu"] = total;
    // The average divides the converted total by the tickets of all currencies, e.g. 78000 over 4
    // tickets gives 19500.
    summary["moyenne_ticket"] = average(total, tickets);
    summary["total_encaisse"] = received;
    summary["monnaie"] = change;
    summary["tva"] = vat;
    summary["premiere_vente"] = timeOfDay(span["first"]);
    summary["derniere_vente"] = timeOfDay(span["last"]);
    summary["top_produit"] = top.empty() ? std::string() : textOrEmpty(top.front()["nom_produit"]);
    // The quantity is cut to a whole number here, e.g. 2.5 becomes 2, unlike quantity() in
    // dailyReport.
    summary["top_quantite"] = top.empty() ? Json(0) : Json(static_cast<qint64>(top.front()["quantite"].number().value_or(0)));
    summary["devise_principale"] = merchant.currencyCode.toStdString();
    summary["totaux_par_devise"] = std::move(perCurrency);
    return summary;
}
