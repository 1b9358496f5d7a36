// The catalogue and the cashier list. The JSON deliberately varies the way it writes values, as real
// back offices do, so that tills meet every accepted form: deletions are marked 1, true or "1"; live
// products carry 0, false, "0" or no mark; every fifth product has its numbers written as text.

#include "api/api_answers.h"
#include "api/endpoints.h"

namespace endpoints {

namespace {

// The form is chosen from the id, so a product keeps the same form across downloads: deleted ids
// 6, 7 and 8 give 1, true and "1"; live ids 8, 9, 10 and 11 give 0, false, "0" and no mark.
Json deletionMark(const ProductRecord& product)
{
    if (product.deleted) {
        switch (product.id % 3) {
        case 0: return 1;
        case 1: return true;
        default: return "1";
        }
    }
    switch (product.id % 4) {
    case 0: return 0;
    case 1: return false;
    case 2: return "0";
    default: return nullptr; // no mark at all
    }
}

// Absent text becomes JSON null, so the key is still written.
Json optionalText(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(); }

Json productJson(const ProductRecord& product)
{
    // Deleted products never get text numbers. A live id 10 writes its id as "10" and prix_vente
    // 1.5 as "1.50", while id 11 writes 11 and 1.5.
    const bool numbersAsText = !product.deleted && product.id % 5 == 0;
    const auto real = [&](const std::optional<double>& value) -> Json {
        if (!value)
            return nullptr;
        return numbersAsText ? Json(QString::number(*value, 'f', 2).toStdString()) : Json(*value);
    };
    const auto whole = [&](const std::optional<qint64>& value) -> Json {
        if (!value)
            return nullptr;
        return numbersAsText ? Json(QString::number(*value).toStdString()) : Json(*value);
    };
    Json json = {{"id", whole(product.id)},
                 {"nom", product.nom.toStdString()},
                 {"categorie", optionalText(product.categorie)},
                 {"prix_achat", real(product.prixAchat)},
                 {"prix_vente", real(product.prixVente)},
                 {"stock_initial", whole(product.stockInitial)},
                 {"seuil_alerte", whole(product.seuilAlerte)},
                 {"description", optionalText(product.description)},
                 {"image", optionalText(product.image)},
                 {"date_ajout", product.dateAjout.toStdString()}};
    // A null mark leaves the key out altogether instead of writing null.
    if (Json mark = deletionMark(product); !mark.is_null())
        json["is_deleted"] = std::move(mark);
    return json;
}

// Active cashiers are marked 1 or true (both read as active), inactive ones 0.
Json cashierJson(const CashierRecord& cashier)
{
    // An active cashier with id 4 gets true and one with id 5 gets 1.
    const Json actif = !cashier.actif ? Json(0) : cashier.id % 2 == 0 ? Json(true) : Json(1);
    return {{"id", cashier.id},
            {"nom", cashier.nom.toStdString()},
            {"pin_salt", cashier.pinSalt.toStdString()},
            {"pin_hash", cashier.pinHash.toStdString()},
            {"actif", actif}};
}

// An absent user_id becomes JSON null, which names no one. A present one stays text and is read as
// an integer by namesOtherMerchant.
Json queryUserId(const HttpRequest& request)
{
    const std::optional<QString> userId = request.query.value(QStringLiteral("user_id"));
    return userId ? Json(userId->toStdString()) : Json();
}

} // namespace

HttpResponse products(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    if (namesOtherMerchant(queryUserId(request), merchantId))
        return unauthorizedAnswer();
    // An empty since is treated as absent, which asks for the full catalogue and answers full_sync
    // true.
    std::optional<QString> since = request.query.value(QStringLiteral("since"));
    if (since && since->isEmpty())
        since.reset();
    // Any since that is not a server stamp is refused with 400 before any read.
    if (since && !ServerClock::isStamp(*since))
        return refusal(QStringLiteral("Paramètre « since » invalide : %1").arg(*since), 400);
    // A token whose merchant is not found is answered as an invalid token.
    const std::optional<MerchantSettings> merchant = services.accounts.find(merchantId);
    if (!merchant)
        return invalidTokenAnswer();

    // Stamped before reading: any change made later gets a later stamp and comes with the next download.
    const QString serverTime = services.clock.stamp();
    Json products = Json::array();
    for (const ProductRecord& product : services.catalogue.productsChangedSince(merchantId, since))
        products.push_back(productJson(product));
    // The braced list builds its elements in order, so "count" reads the size before "products"
    // takes the array by move.
    return success({{"server_time", serverTime.toStdString()},
                    {"full_sync", !since.has_value()},
                    {"company_name", merchant->companyName.toStdString()},
                    {"company_address", merchant->companyAddress.toStdString()},
                    {"phone", merchant->phone.toStdString()},
                    {"company_logo", merchant->logoPath.toStdString()},
                    {"tva_enabled", merchant->tvaEnabled ? 1 : 0},
                    {"tva_rate", merchant->tvaRate},
                    {"currency_code", merchant->currencyCode.toStdString()},
                    {"usd_exchange_rate", merchant->usdExchangeRate},
                    {"mode_activite", merchant->modeActivite.toStdString()},
                    {"count", products.size()},
                    {"products", std::move(products)}});
}

HttpResponse cashiers(BackofficeServices& services, const HttpRequest& request, qint64 merchantId)
{
    if (namesOtherMerchant(queryUserId(request), merchantId))
        return unauthorizedAnswer();
    Json list = Json::array();
    // Every cashier the catalogue returns is listed, active or not, with its PIN salt and hash; no
    // since filter applies here.
    for (const CashierRecord& cashier : services.catalogue.cashiers(merchantId))
        list.push_back(cashierJson(cashier));
    return success({{"caissiers", std::move(list)}});
}

} // namespace endpoints
