/*
 * Fetches the back office's daily report for the till's scope and returns its answer object, or
 * the till's own answer when there is no scope. The token is read before the scope is looked at.
 * Only a 200 answer is read as JSON; any other status becomes an error that carries at most 300
 * characters of the body.
 */
#include "services/daily_report_service.h"

#include "platform/app_error.h"
#include "platform/platform.h"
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
    const QString tag = QStringLiteral("Rapport journalier");
    const std::optional<ReportScope> scope = report_requests::salesScope(tag);
    if (!scope)
        co_return noOpenActivityAnswer();
    BackOfficeRequest request = report_requests::scopedGet(endpoints::dailyReport, *scope, token, tag);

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
