/*
 * Builds the today's-sales summary from a back-office answer through the json_values readers,
 * which fall back to 0 or "". The per-currency list is read only when it is an array. Within it,
 * each element that is not an object is skipped rather than refused.
 */
#include "models/today_sales_model.h"

#include "models/json_values.h"

using json_values::decimal;
using json_values::field;
using json_values::integer;
using json_values::text;

CurrencySalesSummary CurrencySalesSummary::fromJson(const nlohmann::json& object)
{
    CurrencySalesSummary summary;
    // The code is compared case-insensitively to USD: "usd" gives "USD", while "EUR", "" or a
    // missing key all give "CDF".
    summary.devise = text(field(object, "devise")).toUpper() == QStringLiteral("USD") ? QStringLiteral("USD")
                                                                                       : QStringLiteral("CDF");
    summary.totalVendu = decimal(field(object, "total_vendu"));
    summary.moyenneTicket = decimal(field(object, "moyenne_ticket"));
    return summary;
}

TodaySalesModel TodaySalesModel::fromJson(const nlohmann::json& object)
{
    TodaySalesModel model;
    model.tickets = integer(field(object, "tickets"));
    model.totalVendu = decimal(field(object, "total_vendu"));
    model.moyenneTicket = decimal(field(object, "moyenne_ticket"));
    model.premiereVente = text(field(object, "premiere_vente"));
    model.derniereVente = text(field(object, "derniere_vente"));
    model.topProduit = text(field(object, "top_produit"));
    model.topQuantite = integer(field(object, "top_quantite"));
    const nlohmann::json& perCurrency = field(object, "totaux_par_devise");
    // A missing or non-array "totaux_par_devise" leaves the list empty rather than failing the
    // whole summary.
    if (perCurrency.is_array()) {
        for (const nlohmann::json& element : perCurrency) {
            if (element.is_object())
                model.totauxParDevise.push_back(CurrencySalesSummary::fromJson(element));
        }
    }
    return model;
}
