/*
 * Builds one back-office request from the stored token and the report scope, then awaits the
 * answer. Only a 200 reply whose "status" is "success" becomes the model. Every other path writes
 * its reason and gives nothing.
 */
#include "services/today_sales_service.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/debug_log_service.h"
#include "services/report_requests.h"
#include "services/report_scope.h"

namespace {

// The request for the current scope, or nothing (with the reason written down) when there is none.
std::optional<BackOfficeRequest> requestForScope()
{
    const std::optional<QString> token = session::apiToken();
    // An empty token counts as missing, the same as no token at all.
    if (!token || token->isEmpty()) {
        console::line(QStringLiteral("Token manquant"));
        return std::nullopt;
    }
    ReportScope scope = ReportScope::current();
    // Only manual mode needs a user id and an open activity before a request is built; other modes
    // use the scope exactly as current() returns it.
    if (scope.isManual()) {
        if (!scope.userId) {
            DebugLogService::log(QStringLiteral("❌ [Ventes du jour] user_id absent en mode manuel."));
            return std::nullopt;
        }
        // The open activity is looked up only once the user id is known; if no activity is found,
        // no request is sent.
        scope.readOpenActivity();
        if (!scope.activityId) {
            DebugLogService::log(QStringLiteral("❌ [Ventes du jour] aucune activité ouverte trouvée."));
            return std::nullopt;
        }
    }
    BackOfficeRequest request;
    request.path = endpoints::todaySalesSummary;
    request.query = scope.query();
    request.acceptJson = true;
    request.token = token;
    DebugLogService::log(QStringLiteral("🔎 [Ventes du jour] mode=%1 | caissier=%2 | activité=%3 | URL=%4")
                             .arg(scope.mode, scope.cashierNameOrNone(), scope.activityOr(QStringLiteral("AUCUNE")),
                                  BackOfficeClient::apiUrl(request.path, request.query).toString()));
    return request;
}

} // namespace

QCoro::Task<std::optional<TodaySalesModel>> TodaySalesService::fetchTodaySales()
{
    try {
        std::optional<BackOfficeRequest> request = requestForScope();
        if (!request)
            co_return std::nullopt;
        const BackOfficeReply reply = co_await platform::backOffice().send(std::move(*request));
        // Any status other than 200 ends here, logging the status and an excerpt of the body.
        if (reply.status != 200) {
            DebugLogService::log(QStringLiteral("❌ [Ventes du jour] HTTP %1 : %2")
                                     .arg(reply.status)
                                     .arg(report_requests::bodyExcerpt(reply, 300)));
            co_return std::nullopt;
        }
        const nlohmann::json answer = reply.jsonObject();
        const auto status = answer.find("status");
        // A missing status, or one that is not the string "success" (a number, for instance), logs
        // the body excerpt and gives nothing.
        if (status == answer.end() || *status != "success") {
            DebugLogService::log(QStringLiteral("❌ [Ventes du jour] réponse API : ") + report_requests::bodyExcerpt(reply, 300));
            co_return std::nullopt;
        }
        co_return TodaySalesModel::fromJson(answer);
    } catch (const std::exception& error) {
        // Failures from building the request, sending it, parsing the answer or
        // TodaySalesModel::fromJson all end here and go to both the console and the diagnostic
        // log.
        const QString text = QString::fromUtf8(error.what());
        console::line(QStringLiteral("Erreur API ventes du jour: ") + text);
        DebugLogService::log(QStringLiteral("❌ Erreur récupération ventes du jour : ") + text);
    }
    co_return std::nullopt;
}
