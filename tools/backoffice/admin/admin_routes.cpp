#include "admin/admin_routes.h"

#include "api/json_reading.h"
#include "server/backoffice.h"

#include <array>
#include <variant>

namespace {

using namespace json_reading;
using AdminHandler = HttpResponse (*)(Backoffice&, const HttpRequest&);

HttpResponse done(Json fields = Json::object())
{
    Json body = {{"status", "success"}};
    body.update(fields);
    return HttpResponse::json(body);
}

HttpResponse failed(const QString& message, int status = 400)
{
    return HttpResponse::json({{"status", "error"}, {"message", message.toStdString()}}, status);
}

Json bodyOf(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty())
        return Json::object();
    return Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
}

// The merchant named by "user_id" in the body or the query; the demo merchant when none is named.
std::optional<qint64> merchantNamed(Backoffice& backoffice, const Json& body, const HttpRequest& request)
{
    std::optional<qint64> id = demo_seed::demoMerchantId;
    if (!member(body, "user_id").is_null())
        id = integer(member(body, "user_id"));
    else if (const std::optional<QString> queried = request.query.value(QStringLiteral("user_id")))
        id = integer(Json(queried->toStdString()));
    if (!id || !backoffice.services().accounts.find(*id))
        return std::nullopt;
    return id;
}

Json optionalText(const std::optional<QString>& value) { return value ? Json(value->toStdString()) : Json(); }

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
    for (const char* key : {"nom", "categorie", "description", "image", "date_ajout"}) {
        const Json& value = member(body, key);
        if (!body.contains(key))
            continue;
        if (!value.is_null() && !value.is_string())
            return QStringLiteral("\"%1\" must be text or null").arg(QLatin1String(key));
        const std::optional<QString> textValue = text(value);
        const QString name = QLatin1String(key);
        if (name == QLatin1String("nom"))
            product.nom = textValue.value_or(QString());
        else if (name == QLatin1String("categorie"))
            product.categorie = textValue;
        else if (name == QLatin1String("description"))
            product.description = textValue;
        else if (name == QLatin1String("image"))
            product.image = textValue;
        else
            product.dateAjout = textValue.value_or(QString());
    }
    if (body.contains("prix_vente")) {
        const std::optional<double> price = number(member(body, "prix_vente"));
        if (!price)
            return QStringLiteral("\"prix_vente\" must be a number");
        product.prixVente = *price;
    }
    if (body.contains("prix_achat"))
        product.prixAchat = number(member(body, "prix_achat"));
    if (body.contains("stock_initial"))
        product.stockInitial = integer(member(body, "stock_initial"));
    if (body.contains("seuil_alerte"))
        product.seuilAlerte = integer(member(body, "seuil_alerte"));
    if (product.nom.trimmed().isEmpty())
        return QStringLiteral("\"nom\" is required");
    return std::nullopt;
}

HttpResponse readRequests(Backoffice& backoffice, const HttpRequest& request)
{
    const QString suffix = request.query.value(QStringLiteral("path")).value_or(QString());
    const qint64 after = request.query.value(QStringLiteral("after")).value_or(QStringLiteral("0")).toLongLong();
    return done({{"requests", backoffice.services().journal.toJson(suffix, after)}});
}

HttpResponse clearRequests(Backoffice& backoffice, const HttpRequest&)
{
    backoffice.services().journal.clear();
    return done();
}

HttpResponse readFaults(Backoffice& backoffice, const HttpRequest&)
{
    return done({{"faults", backoffice.services().faults.toJson()}});
}

HttpResponse addFault(Backoffice& backoffice, const HttpRequest& request)
{
    std::variant<FaultRule, QString> rule = FaultPlan::fromJson(bodyOf(request));
    if (const QString* problem = std::get_if<QString>(&rule))
        return failed(*problem);
    FaultRule added = std::get<FaultRule>(rule);
    added.id = backoffice.services().faults.add(added);
    return done({{"fault", added.toJson()}});
}

HttpResponse clearFaults(Backoffice& backoffice, const HttpRequest&)
{
    backoffice.services().faults.clear();
    return done();
}

HttpResponse revokeTokens(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    MerchantAccounts& accounts = backoffice.services().accounts;
    if (const std::optional<QString> token = text(member(body, "token")))
        return done({{"revoked", accounts.revokeToken(*token)}});
    if (!member(body, "user_id").is_null()) {
        const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
        if (!merchantId)
            return failed(QStringLiteral("unknown user_id"));
        return done({{"revoked", accounts.revokeMerchantTokens(*merchantId)}});
    }
    return failed(QStringLiteral("give {\"token\": ...} or {\"user_id\": ...}"));
}

Json settingsJson(const MerchantSettings& merchant)
{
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

HttpResponse switchActivityMode(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    const QString mode = text(member(body, "mode")).value_or(QString());
    if (mode != QLatin1String("automatique") && mode != QLatin1String("manuel"))
        return failed(QStringLiteral("\"mode\" must be \"automatique\" or \"manuel\""));
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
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
    const std::pair<const char*, QString*> textFields[] = {
        {"company_name", &merchant.companyName}, {"company_address", &merchant.companyAddress},
        {"phone", &merchant.phone},              {"company_logo", &merchant.logoPath},
        {"currency_code", &merchant.currencyCode}, {"mode_activite", &merchant.modeActivite}};
    for (const auto& [key, field] : textFields) {
        if (!body.contains(key))
            continue;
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
    product.dateAjout = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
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
    product.deleted = false;
    const ProductRecord saved = catalogue.saveProduct(product);
    backoffice.services().files.forget();
    return done({{"product", productJson(saved)}});
}

HttpResponse deleteProduct(Backoffice& backoffice, const HttpRequest& request)
{
    const Json body = bodyOf(request);
    const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
    const std::optional<qint64> id = integer(member(body, "id"));
    if (!merchantId || !id)
        return failed(QStringLiteral("give {\"id\": product id} (and \"user_id\" for another merchant than the demo)"));
    if (!backoffice.services().catalogue.deleteProduct(*merchantId, *id))
        return failed(QStringLiteral("no live product %1 for merchant %2").arg(*id).arg(*merchantId), 404);
    return done({{"product", productJson(*backoffice.services().catalogue.product(*merchantId, *id))}});
}

HttpResponse readSales(Backoffice& backoffice, const HttpRequest& request)
{
    const std::optional<qint64> merchantId = merchantNamed(backoffice, Json::object(), request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    return done({{"sales", backoffice.services().sales.list(*merchantId)}});
}

HttpResponse readActivities(Backoffice& backoffice, const HttpRequest& request)
{
    const std::optional<qint64> merchantId = merchantNamed(backoffice, Json::object(), request);
    if (!merchantId)
        return failed(QStringLiteral("unknown user_id"));
    return done({{"activities", backoffice.services().activities.list(*merchantId)}});
}

HttpResponse resetEverything(Backoffice& backoffice, const HttpRequest&)
{
    backoffice.reset();
    return done({{"message", "data seeded anew, tokens revoked, faults and journal cleared"}});
}

HttpResponse showRoutes(Backoffice&, const HttpRequest&);

struct AdminRoute {
    const char* method;
    const char* path;
    AdminHandler handler;
    const char* help;
};

const std::array<AdminRoute, 15> adminRoutes = {{
    {"GET", "/__admin/", showRoutes, "this list"},
    {"GET", "/__admin/requests", readRequests,
     "requests received (method, path, query, headers, body); ?path=SUFFIX&after=SEQ to narrow"},
    {"DELETE", "/__admin/requests", clearRequests, "forget the requests received"},
    {"GET", "/__admin/faults", readFaults, "faults in force"},
    {"POST", "/__admin/faults", addFault,
     "add a fault: {\"kind\", \"endpoint\"?, \"count\"?, \"seconds\"?, \"message\"?, \"http_status\"?, "
     "\"after_processing\"?, \"body\"?, \"content_type\"?}"},
    {"DELETE", "/__admin/faults", clearFaults, "remove every fault"},
    {"POST", "/__admin/tokens/revoke", revokeTokens, "revoke {\"token\": T} or every token of {\"user_id\": N}"},
    {"POST", "/__admin/activity-mode", switchActivityMode, "{\"mode\": \"automatique\"|\"manuel\", \"user_id\"?}"},
    {"POST", "/__admin/settings", changeSettings,
     "change merchant settings: company_name, company_address, phone, company_logo, currency_code, "
     "usd_exchange_rate, tva_enabled, tva_rate, mode_activite (any value; \"user_id\"? selects the merchant)"},
    {"POST", "/__admin/products", saveProduct,
     "add a product, or change one given its \"id\" (fields as in the catalogue; undeletes it)"},
    {"POST", "/__admin/products/delete", deleteProduct, "delete {\"id\": N}: the next downloads mark it deleted"},
    {"GET", "/__admin/sales", readSales, "sales stored, as received (?user_id=N)"},
    {"GET", "/__admin/activities", readActivities, "activities stored, as received (?user_id=N)"},
    {"POST", "/__admin/reset", resetEverything, "seed the data anew, revoke every token, clear faults and journal"},
    {"GET", "/__admin", showRoutes, nullptr},
}};

HttpResponse showRoutes(Backoffice&, const HttpRequest&)
{
    return HttpResponse::bytes(adminRoutesHelp().toUtf8(), "text/plain; charset=utf-8");
}

} // namespace

QString adminRoutesHelp()
{
    QString help;
    for (const AdminRoute& route : adminRoutes) {
        if (route.help)
            help += QStringLiteral("  %1 %2\n      %3\n")
                        .arg(QLatin1String(route.method), -6)
                        .arg(QLatin1String(route.path), QString::fromUtf8(route.help));
    }
    return help;
}

HttpResponse handleAdminRequest(Backoffice& backoffice, const HttpRequest& request)
{
    if (!request.peer.isLoopback())
        return failed(QStringLiteral("the admin routes answer loopback peers only"), 403);
    bool pathKnown = false;
    for (const AdminRoute& route : adminRoutes) {
        if (request.path != QLatin1String(route.path))
            continue;
        pathKnown = true;
        if (request.method == route.method)
            return route.handler(backoffice, request);
    }
    if (pathKnown)
        return failed(QStringLiteral("method %1 not allowed here").arg(QString::fromLatin1(request.method)), 405);
    return failed(QStringLiteral("no admin route %1 (GET /__admin/ lists them)").arg(request.path), 404);
}
