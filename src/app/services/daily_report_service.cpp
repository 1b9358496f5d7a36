#include "services/daily_report_service.h"

#include "platform/app_error.h"
#include "platform/platform.h"
#include "services/debug_log_service.h"
#include "services/report_requests.h"
#include "services/report_scope.h"

nlohmann::json DailyReportService::noOpenActivityAnswer()
{
    return {{"status", "success"}, {"mode_activite", "manuel"}, {"activity_id", nullptr},
            {"message", "Aucune activité ouverte."}};
}

QCoro::Task<nlohmann::json> DailyReportService::getReport()
{
    const QString token = report_requests::requiredToken();
    ReportScope scope = ReportScope::current();
    if (scope.isManual()) {
        if (!scope.userId)
            throw AppError(QStringLiteral("Identifiant utilisateur manquant"));
        scope.readOpenActivity();
        if (!scope.activityId) {
            DebugLogService::log(QStringLiteral("🔎 [Rapport journalier] Mode manuel : aucune activité ouverte."));
            co_return noOpenActivityAnswer();
        }
    }

    BackOfficeRequest request;
    request.path = endpoints::dailyReport;
    request.query = scope.query();
    request.contentType = "application/json";
    request.token = token;
    DebugLogService::log(QStringLiteral("🔎 [Rapport journalier] mode=%1 | caissier=%2 | activité=%3 | URL=%4")
                             .arg(scope.mode, scope.cashierNameOrNone(), scope.activityOr(QStringLiteral("NON FILTRÉE")),
                                  BackOfficeClient::apiUrl(request.path, request.query).toString()));

    const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    if (reply.status != 200) {
        throw AppError(QStringLiteral("Erreur serveur (%1) : %2")
                           .arg(reply.status)
                           .arg(report_requests::bodyExcerpt(reply, 300)));
    }
    try {
        co_return reply.jsonObject();
    } catch (const BackOfficeError&) {
        throw AppError(QStringLiteral("Réponse invalide du serveur"));
    }
}
