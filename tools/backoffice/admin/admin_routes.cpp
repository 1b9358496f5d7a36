/*
 * Dispatches admin requests through one fixed table that pairs a method and an exact path with a
 * handler and a help line. handleAdminRequest refuses any peer that is not loopback, then walks
 * the table in order. A matching path with a different method gives 405, and a path found nowhere
 * gives 404. adminRoutesHelp reads the same table, so the dispatcher and the printed list are
 * built from the same entries. Handlers reach shared state through backoffice.services(), or reset
 * all of it through backoffice.reset().
 */
#include "admin/admin_routes.h"

#include "admin/admin_handlers.h"
#include "api/json_reading.h"
#include "server/backoffice.h"

#include <array>
#include <variant>

namespace {

using namespace admin;
using namespace json_reading;
using AdminHandler = HttpResponse (*)(Backoffice&, const HttpRequest&);

HttpResponse readFaults(Backoffice& backoffice, const HttpRequest&)
{
    return done({{"faults", backoffice.services().faults.toJson()}});
}

HttpResponse addFault(Backoffice& backoffice, const HttpRequest& request)
{
    // fromJson yields either a complete rule or the text of the first problem found, and that text
    // goes back unchanged as the failure message.
    std::variant<FaultRule, QString> rule = FaultPlan::fromJson(bodyOf(request));
    if (const QString* problem = std::get_if<QString>(&rule))
        return failed(*problem);
    FaultRule added = std::get<FaultRule>(rule);
    // add takes its rule by value and sets the id only on its own copy, so the returned id is
    // copied here for the echoed JSON to show it.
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
    // A textual "token" takes precedence: when both "token" and "user_id" are sent, only that one
    // token is revoked.
    if (const std::optional<QString> token = text(member(body, "token")))
        return done({{"revoked", accounts.revokeToken(*token)}});
    // A present "user_id" is resolved through merchantNamed, and an id it cannot resolve fails
    // rather than falling through to the usage message.
    if (!member(body, "user_id").is_null()) {
        const std::optional<qint64> merchantId = merchantNamed(backoffice, body, request);
        if (!merchantId)
            return failed(QStringLiteral("unknown user_id"));
        return done({{"revoked", accounts.revokeMerchantTokens(*merchantId)}});
    }
    return failed(QStringLiteral("give {\"token\": ...} or {\"user_id\": ...}"));
}

HttpResponse resetEverything(Backoffice& backoffice, const HttpRequest&)
{
    backoffice.reset();
    return done({{"message", "data seeded anew, tokens revoked, faults and journal cleared"}});
}

// Declared ahead because the table below needs its address, while its body reads the table through
// adminRoutesHelp.
HttpResponse showRoutes(Backoffice&, const HttpRequest&);

struct AdminRoute {
    const char* method;
    const char* path;
    AdminHandler handler;
    const char* help;
};

// The array size must equal the number of entries. Paths are compared exactly, so "/__admin" needs
// its own entry beside "/__admin/"; its null help keeps it out of the listing. One path may appear
// once per method, as "/__admin/faults" does for GET, POST and DELETE.
const std::array<AdminRoute, 16> adminRoutes = {{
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
    {"GET", "/__admin/devices", readDevices, "devices signed in from: id, name, platform (?user_id=N)"},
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
    // Each entry with help text becomes two lines. The method is left-aligned in six columns by
    // the negative field width, so "GET" prints as "GET   " before the path, and the help follows
    // on an indented line.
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
    // This check runs before any path matching, so a non-loopback peer gets 403 even for a path
    // that does not exist.
    if (!request.peer.isLoopback())
        return failed(QStringLiteral("the admin routes answer loopback peers only"), 403);
    // Records that some entry had this path, which separates a 405 from a 404. The loop keeps
    // going after a path match because a later entry may carry the same path with the requested
    // method.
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
