// What tills upload: sales (all of a batch or none), closed activities (each accepted or not on its
// own, the answer lists the accepted ids) and VAT settings.

#include "api/api_answers.h"
#include "api/endpoints.h"
#include "api/json_reading.h"

#include "platform/console.h"

#include <cmath>
#include <variant>

namespace endpoints {

namespace {

using namespace json_reading;

// Missing or unreadable numbers fall back: "12" and 12 both give 12, while "abc" gives the
// fallback.
double numberOr(const Json& value, double fallback) { return number(value).value_or(fallback); }

// Anything other than USD, including an absent value, is stored as CDF; " usd" becomes USD.
QString currencyOf(const Json& value)
{
    const QString code = text(value).value_or(QString()).trimmed().toUpper();
    return code == QStringLiteral("USD") ? code : QStringLiteral("CDF");
}

// A sale entry {"vente", "items"}, or the reason it cannot be stored.
std::variant<ReceivedSale, QString> readSale(const Json& entry, qint64 merchantId, size_t position)
{
    // Messages count entries from 1, so the third entry is "vente n° 3".
    const QString where = QStringLiteral("vente n° %1").arg(position + 1);
    const Json& vente = member(entry, "vente");
    const Json& items = member(entry, "items");
    if (!vente.is_object())
        return where + QStringLiteral(" : objet « vente » manquant.");
    ReceivedSale sale;
    // The id must be a JSON string. A numeric id 42 reads as missing, since text accepts only
    // strings.
    sale.idLocal = text(member(vente, "id")).value_or(QString()).trimmed();
    if (sale.idLocal.isEmpty())
        return where + QStringLiteral(" : identifiant « id » manquant.");
    // The user_id is checked sale by sale, and one mismatch refuses the whole batch.
    if (namesOtherMerchant(member(vente, "user_id"), merchantId))
        return where + QStringLiteral(" : « user_id » ne correspond pas au compte connecté.");
    if (!items.is_array())
        return where + QStringLiteral(" : liste « items » manquante.");

    sale.activityId = text(member(vente, "activity_id"));
    // Only the empty string is dropped, so " " stays as an activity id.
    if (sale.activityId && sale.activityId->isEmpty())
        sale.activityId.reset();
    // caissier_id reads both 7 and "7"; anything unreadable leaves it absent.
    sale.caissierId = integer(member(vente, "caissier_id"));
    sale.caissierNom = text(member(vente, "caissier_nom"));
    sale.dateVente = text(member(vente, "date_vente"));
    sale.devise = currencyOf(member(vente, "devise_principale_vente"));
    const double total = numberOr(member(vente, "total"), 0);
    // With tva_enabled "1", total 100 and total_ttc 116, the amount is 116. With tva_enabled 0, or
    // when total_ttc is missing, the amount is 100.
    sale.amount = flag(member(vente, "tva_enabled")) ? number(member(vente, "total_ttc")).value_or(total) : total;
    sale.montantRecu = numberOr(member(vente, "montant_recu"), 0);
    sale.monnaie = numberOr(member(vente, "monnaie"), 0);
    sale.tvaAmount = numberOr(member(vente, "tva_amount"), 0);
    sale.modePaiement = text(member(vente, "mode_paiement"));
    const QString status = text(member(vente, "status")).value_or(QStringLiteral("completed")).trimmed().toLower();
    // Any status other than "cancelled" (after trimming and lowercasing) is stored as completed,
    // for example "Pending".
    sale.status = status == QStringLiteral("cancelled") ? status : QStringLiteral("completed");
    // The raw sale object is kept alongside the parsed fields.
    sale.vente = vente;
    for (const Json& item : items) {
        if (!item.is_object())
            return where + QStringLiteral(" : une ligne n'est pas un objet.");
        const double quantite = numberOr(member(item, "quantite"), 0);
        // A readable subtotal is used first. Otherwise prix times quantite is used: prix 250 and
        // quantite 3 give 750, and a missing quantite gives 0.
        sale.lines.push_back({text(member(item, "nom_produit")), quantite,
                              number(member(item, "subtotal")).value_or(numberOr(member(item, "prix"), 0) * quantite),
                              item});
    }
    return sale;
}

// An activity element {"activite", "clotures"}, or nothing when it cannot be accepted.
std::optional<ReceivedActivity> readActivity(const Json& element, qint64 merchantId)
{
    // member on a missing or non-object activite returns null, so the id reads empty and the
    // element is rejected.
    const Json& activite = member(element, "activite");
    const Json& clotures = member(element, "clotures");
    ReceivedActivity activity;
    activity.id = text(member(activite, "id")).value_or(QString()).trimmed();
    if (activity.id.isEmpty() || namesOtherMerchant(member(activite, "user_id"), merchantId))
        return std::nullopt;
    // clotures may be absent or null, but any other kind that is not an array rejects the
    // activity.
    if (!clotures.is_null() && !clotures.is_array())
        return std::nullopt;
    activity.statut = text(member(activite, "statut"));
    activity.dateDebut = text(member(activite, "date_debut"));
    activity.dateFin = text(member(activite, "date_fin"));
    activity.activite = activite;
    if (clotures.is_array()) {
        for (const Json& cloture : clotures) {
            const QString id = text(member(cloture, "id")).value_or(QString()).trimmed();
            // One closure without an id rejects its whole activity.
            if (id.isEmpty())
                return std::nullopt;
            activity.closures.push_back(
                {id, integer(member(cloture, "caissier_id")), text(member(cloture, "caissier_nom")), cloture});
        }
    }
    return activity;
}

Json idList(const QStringList& ids)
{
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return list;
}

} // namespace

HttpResponse syncSales(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !member(*body, "data").is_array())
        return refusal(QStringLiteral("Requête invalide : {\"data\": [...]} attendu."), 400);
    std::vector<ReceivedSale> sales;
    size_t position = 0;
    for (const Json& entry : member(*body, "data")) {
        // Every entry is read before storeSales runs, so the first bad entry returns its refusal
        // before anything is stored.
        std::variant<ReceivedSale, QString> sale = readSale(entry, merchantId, position++);
        if (const QString* problem = std::get_if<QString>(&sale)) {
            console::line(QStringLiteral("❌ Sales batch refused for merchant %1: %2").arg(merchantId).arg(*problem));
            return refusal(QStringLiteral("Lot de ventes refusé, %1").arg(*problem), 400);
        }
        sales.push_back(std::move(std::get<ReceivedSale>(sale)));
    }
    const SaleBatchOutcome outcome = services.sales.storeSales(merchantId, sales);
    QStringList acknowledged;
    // sale_ids lists every id received, whether storeSales stored it or already knew it; inserted
    // counts only outcome.stored.
    for (const ReceivedSale& sale : sales)
        acknowledged.append(sale.idLocal);
    return success({{"message", QStringLiteral("%1 vente(s) reçue(s).").arg(sales.size()).toStdString()},
                    {"inserted", outcome.stored.size()},
                    {"duplicates", idList(outcome.alreadyKnown)},
                    {"sale_ids", idList(acknowledged)}});
}

HttpResponse syncActivities(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body || !member(*body, "data").is_array())
        return refusal(QStringLiteral("Requête invalide : {\"data\": [...]} attendu."), 400);
    std::vector<ReceivedActivity> accepted;
    QStringList acceptedIds;
    QStringList rejected;
    for (const Json& element : member(*body, "data")) {
        // A rejected element does not fail the request; it is only logged and left out of
        // activity_ids.
        if (std::optional<ReceivedActivity> activity = readActivity(element, merchantId)) {
            acceptedIds.append(activity->id);
            accepted.push_back(std::move(*activity));
        } else {
            // "?" stands in when the rejected element has no text id.
            rejected.append(text(member(member(element, "activite"), "id")).value_or(QStringLiteral("?")));
        }
    }
    // storeActivities is called even when nothing was accepted.
    services.activities.storeActivities(merchantId, accepted);
    if (!rejected.isEmpty())
        console::line(QStringLiteral("❌ Activities not accepted for merchant %1: %2").arg(merchantId).arg(rejected.join(", ")));
    return success({{"message", QStringLiteral("%1 activité(s) acceptée(s).").arg(accepted.size()).toStdString()},
                    {"activity_ids", idList(acceptedIds)}});
}

HttpResponse updateSettings(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body)
        return refusal(QStringLiteral("Requête invalide : un objet JSON est attendu."), 400);
    if (namesOtherMerchant(member(*body, "user_id"), merchantId))
        return unauthorizedAnswer();
    const Json& enabled = member(*body, "tva_enabled");
    // true, false, 0, 1, "0", "1" and 1.0 are accepted; 2 and "yes" are refused.
    const std::optional<qint64> enabledValue = enabled.is_boolean() ? std::optional<qint64>(enabled.get<bool>())
                                                                    : integer(enabled);
    if (!enabledValue || (*enabledValue != 0 && *enabledValue != 1))
        return refusal(QStringLiteral("« tva_enabled » doit valoir 0 ou 1."), 400);
    const std::optional<double> rate = number(member(*body, "tva_rate"));
    // Both 0 and 100 are accepted, and text such as "19.5" also reads as a rate.
    if (!rate || *rate < 0 || *rate > 100)
        return refusal(QStringLiteral("Taux de TVA invalide : un nombre entre 0 et 100 est attendu."), 400);
    // The merchant is looked up only after validation, so a bad request is refused without any
    // read.
    std::optional<MerchantSettings> merchant = services.accounts.find(merchantId);
    if (!merchant)
        return invalidTokenAnswer();
    merchant->tvaEnabled = *enabledValue == 1;
    merchant->tvaRate = *rate;
    // Only tvaEnabled and tvaRate change; the rest of the settings are written back as they were
    // found.
    services.accounts.saveSettings(*merchant);
    return success({{"message", "Paramètres TVA enregistrés."},
                    {"tva_enabled", merchant->tvaEnabled ? 1 : 0},
                    {"tva_rate", merchant->tvaRate}});
}

} // namespace endpoints
