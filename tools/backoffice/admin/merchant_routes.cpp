// Admin routes that change a merchant's data: settings, activity mode, catalogue. Each change is
// stamped, so the next incremental catalogue download carries it.

#include "admin/admin_handlers.h"

#include "api/json_reading.h"
#include "server/backoffice.h"

#include <QDateTime>

namespace admin {

using namespace json_reading;

namespace {

// An empty optional becomes JSON null, not an empty string.
Json optionalText(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(); }

// Optional numeric fields without a value are written as null.
Json productJson(const ProductRecord& product)
{
    return {{"id", product.id},
            {"user_id", product.merchantId},
            {"nom", product.nom.toStdString()},
            {"categorie", optionalText(product.categorie)},
            {"prix_achat", product.prixAchat ? Json(*product.prixAchat) : Json()},
            {"prix_vente", product.prixVente},
            {"stock_initial", product.stockInitial ? Json(*product.stockInitial) : Json()},
            {"seuil_alerte", product.seuilAlerte ? Json(*product.seuilAlerte) : Json()},
            {"description", optionalText(product.description)},
            {"image", optionalText(product.image)},
            {"date_ajout", product.dateAjout.toStdString()},
            {"changed_at", product.changedAt.toStdString()},
            {"is_deleted", product.deleted}};
}

// Copies the fields present in `body` onto `product`; the reason when one has the wrong type.
std::optional<QString> applyProductFields(ProductRecord& product, const Json& body)
{
    // Each table pairs a JSON key with a pointer to a ProductRecord member, so one loop per value
    // type handles all of its keys.
    const std::pair<const char*, QString ProductRecord::*> texts[] = {{"nom", &ProductRecord::nom},
                                                                      {"date_ajout", &ProductRecord::dateAjout}};
    const std::pair<const char*, std::optional<QString> ProductRecord::*> optionalTexts[] = {
        {"categorie", &ProductRecord::categorie},
        {"description", &ProductRecord::description},
        {"image", &ProductRecord::image}};
    // Only keys present in the body are touched, so an update keeps the stored values of the
    // fields it does not mention.
    for (const auto& [key, field] : texts) {
        if (!body.contains(key))
            continue;
        if (!member(body, key).is_string())
            return QStringLiteral("\"%1\" must be text").arg(QLatin1String(key));
        product.*field = *text(member(body, key));
    }
    // Unlike "nom" and "date_ajout", these keys also accept an explicit null.
    for (const auto& [key, field] : optionalTexts) {
        if (!body.contains(key))
            continue;
        if (!member(body, key).is_null() && !member(body, key).is_string())
            return QStringLiteral("\"%1\" must be text or null").arg(QLatin1String(key));
        product.*field = text(member(body, key));
    }
    // A present "prix_vente" of any type other than a number is refused.
    if (body.contains("prix_vente")) {
        const std::optional<double> price = number(member(body, "prix_vente"));
        if (!price)
            return QStringLiteral("\"prix_vente\" must be a number");
        product.prixVente = *price;
    }
    // These three are not type-checked: whatever number or integer yields for the member is
    // stored, value or empty.
    if (body.contains("prix_achat"))
        product.prixAchat = number(member(body, "prix_achat"));
    if (body.contains("stock_initial"))
        product.stockInitial = integer(member(body, "stock_initial"));
    if (body.contains("seuil_alerte"))
        product.seuilAlerte = integer(member(body, "seuil_alerte"));
    // Checked after every field is applied. A new product sent without "nom", or an update that
    // sets it to blank or whitespace, is refused.
    if (product.nom.trimmed().isEmpty())
        return QStringLiteral("\"nom\" is required");
    return std::nullopt;
}

Json settingsJson(const MerchantSettings& merchant)
{
    // tva_enabled goes out as 1 or 0, not as a JSON boolean.
    return {{"user_id", merchant.id},
            {"email", merchant.email.toStdString()},
            {"company_name", merchant.companyName.toStdString()},
            {"company_address", merchant.companyAddress.toStdString()},
            {"phone", merchant.phone.toStdString()},
            {"company_logo", merchant.logoPath.toStdString()},
            {"currency_code", merchant.currencyCode.toStdString()},
            {"usd_exchange_rate", merchant.usdExchangeRate},
            {"tva_enabled", merchant.tvaEnabled ? 1 : 0},
            {"tva_rate", merchant.tvaRate},
            {"mode_activite", merchant.modeActivite.toStdString()}};
}

} // namespace

HttpResponse switchActivityMode(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    const QString mode = text(member(body, "mode")).value_or(QString());
    // The mode is checked before the merchant is looked up. A missing or non-text "mode" reads as
    // empty and is refused.
    if (mode != QLatin1String("automatique") && mode != QLatin1String("manuel"))
        return failed(QStringLiteral("\"mode\" must be \"automatique\" or \"manuel\""));
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    // find is dereferenced directly, which relies on merchantNamed having resolved an existing
    // merchant.
    MerchantSettings merchant = *backoffice.services().accounts.find(*merchantId);
    merchant.modeActivite = mode;
    backoffice.services().accounts.saveSettings(merchant);
    return done({{"settings", settingsJson(merchant)}});
}

// Sets any of the merchant's settings, odd values included (a test may want to see a till meet them).
HttpResponse changeSettings(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    if (!body.is_object())
        return failed(QStringLiteral("a JSON object is expected"));
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    MerchantSettings merchant = *backoffice.services().accounts.find(*merchantId);
    // The pointers aim into the local copy, so nothing reaches the store until saveSettings is
    // called.
    const std::pair<const char*, QString*> textFields[] = {
        {"company_name", &merchant.companyName}, {"company_address", &merchant.companyAddress},
        {"phone", &merchant.phone},              {"company_logo", &merchant.logoPath},
        {"currency_code", &merchant.currencyCode}, {"mode_activite", &merchant.modeActivite}};
    for (const auto& [key, field] : textFields) {
        if (!body.contains(key))
            continue;
        // Returning on a type error skips saveSettings, so a partly applied copy is discarded and
        // the stored settings stay unchanged.
        if (!member(body, key).is_string())
            return failed(QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        *field = *text(member(body, key));
    }
    const std::pair<const char*, double*> numberFields[] = {{"usd_exchange_rate", &merchant.usdExchangeRate},
                                                            {"tva_rate", &merchant.tvaRate}};
    for (const auto& [key, field] : numberFields) {
        if (!body.contains(key))
            continue;
        const std::optional<double> value = number(member(body, key));
        if (!value)
            return failed(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key)));
        *field = *value;
    }
    // tva_enabled goes through flag and has no type check, unlike the text and number fields.
    if (body.contains("tva_enabled"))
        merchant.tvaEnabled = flag(member(body, "tva_enabled"));
    backoffice.services().accounts.saveSettings(merchant);
    backoffice.services().files.forget();
    return done({{"settings", settingsJson(merchant)}});
}

HttpResponse saveProduct(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    if (!body.is_object())
        return failed(QStringLiteral("a JSON object is expected"));
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    CatalogueStore& catalogue = backoffice.services().catalogue;
    ProductRecord product;
    product.merchantId = *merchantId;
    // This timestamp is the default for a new product. It is replaced when the body gives
    // "date_ajout" or when the id names a stored product.
    product.dateAjout = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A present "id" must be a positive integer. An id owned by another merchant is refused. An id
    // this merchant owns starts from the stored record, and an id nobody owns creates a product
    // under that id.
    if (!member(body, "id").is_null()) {
        const std::optional<qint64> id = integer(member(body, "id"));
        if (!id || *id <= 0)
            return failed(QStringLiteral("\"id\" must be a positive integer"));
        const std::optional<qint64> owner = catalogue.ownerOf(*id);
        if (owner && *owner != *merchantId)
            return failed(QStringLiteral("product %1 belongs to another merchant").arg(*id));
        if (owner)
            product = *catalogue.product(*merchantId, *id);
        product.id = *id;
    }
    if (const std::optional<QString> problem = applyProductFields(product, body))
        return failed(*problem);
    // Every save clears the deleted mark, so re-posting a deleted product brings it back.
    product.deleted = false;
    // The record the store returns is what gets echoed, not the local one.
    const ProductRecord saved = catalogue.saveProduct(product);
    backoffice.services().files.forget();
    return done({{"product", productJson(saved)}});
}

HttpResponse deleteProduct(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    const std::optional<qint64> id = integer(member(body, "id"));
    // merchantNamed and the "id" are checked together, and either one failing gives the same usage
    // message.
    if (!merchantId || !id)
        return failed(QStringLiteral("give {\"id\": product id} (and \"user_id\" for another merchant than the demo)"));
    if (!backoffice.services().catalogue.deleteProduct(*merchantId, *id))
        return failed(QStringLiteral("no live product %1 for merchant %2").arg(*id).arg(*merchantId), 404);
    // The record is read again after deletion, so the answer shows it marked deleted.
    return done({{"product", productJson(*backoffice.services().catalogue.product(*merchantId, *id))}});
}

} // namespace admin
