/*
 * Routes "/api" requests through a fixed table of path, method and handler. handleApiRequest
 * strips the prefix and finds the matching path. It refuses a wrong method with 405 and sends
 * sign-in straight through. For any other endpoint it resolves the X-API-TOKEN header to a
 * merchant before calling the handler with that merchant's id. apiEndpointPaths lists the same
 * table for the help text, so the two stay in step.
 */
#include "api/api_routes.h"

#include "api/api_answers.h"
#include "api/endpoints.h"

#include <array>

namespace {

using TokenHandler = HttpResponse (*)(BackofficeServices&, const HttpRequest&, qint64);

struct Endpoint {
    const char* path;
    const char* method;
    TokenHandler handler;   // nullptr: sign-in, the one endpoint without token
};

// The declared size, 11, must equal the number of entries, so adding a route means raising it.
const std::array<Endpoint, 11> endpointTable = {{
    {"/api_login.php", "POST", nullptr},
    {"/get_products_plivane.php", "GET", endpoints::products},
    {"/get_caissiers_plivane.php", "GET", endpoints::cashiers},
    {"/sync_sales.php", "POST", endpoints::syncSales},
    {"/sync_activities.php", "POST", endpoints::syncActivities},
    {"/update_settings.php", "POST", endpoints::updateSettings},
    {"/get_last_sales.php", "GET", endpoints::lastSales},
    {"/cancel_sale.php", "POST", endpoints::cancelSale},
    {"/get_sale_details.php", "GET", endpoints::saleDetails},
    {"/get_daily_report.php", "GET", endpoints::dailyReport},
    {"/get_today_sales_summary.php", "GET", endpoints::todaySummary},
}};

} // namespace

QStringList apiEndpointPaths()
{
    QStringList paths;
    for (const Endpoint& endpoint : endpointTable)
        paths << QStringLiteral("%1 /api%2").arg(QLatin1String(endpoint.method), QLatin1String(endpoint.path));
    return paths;
}

HttpResponse handleApiRequest(BackofficeServices& services, const HttpRequest& request)
{
    // Drops the four characters of "/api": "/api/sync_sales.php" becomes "/sync_sales.php", the
    // form the table stores.
    const QString path = request.path.mid(4); // after "/api"
    for (const Endpoint& endpoint : endpointTable) {
        if (path != QLatin1String(endpoint.path))
            continue;
        // The method is checked only once the path matches, so a known path with the wrong verb
        // gets 405 and not 404.
        if (request.method != endpoint.method)
            return refusal(QStringLiteral("Méthode %1 non acceptée : %2 attendu.")
                               .arg(QString::fromLatin1(request.method), QLatin1String(endpoint.method)),
                           405);
        if (!endpoint.handler)
            return endpoints::signIn(services, request);
        // Sign-in has already returned, so every other endpoint needs a token that resolves to a
        // merchant before its handler runs.
        const std::optional<qint64> merchantId =
            services.accounts.merchantForToken(QString::fromUtf8(request.header("X-API-TOKEN")));
        if (!merchantId)
            return invalidTokenAnswer();
        return endpoint.handler(services, request, *merchantId);
    }
    return refusal(QStringLiteral("Ressource introuvable : %1").arg(request.path), 404);
}
