/*
 * Sends the two report requests that touch sales: a scoped GET of the latest sales, and a form
 * POST that cancels one sale. Each reads the scope afresh, builds its request, prints the answer
 * on the console, then checks the status and the JSON before using them. Only a cancellation
 * answered with "success" writes to the local database, and only after confirming that the session
 * that asked is still current.
 */
#include "services/report_service.h"

#include "database/db_helper.h"
#include "platform/app_error.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "platform/session_mark.h"
#include "services/debug_log_service.h"
#include "services/report_requests.h"
#include "services/report_scope.h"

#include <QUrl>

namespace {

// Only the value is percent-encoded; the name is a fixed literal. Example: ("id_local", "a&b")
// gives "id_local=a%26b", so a value cannot split the form body.
QByteArray formField(const char* name, const QString& value)
{
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

} // namespace

QCoro::Task<std::vector<nlohmann::json>> ReportService::getLastSales()
{
    const QString token = report_requests::requiredToken();
    const QString tag = QStringLiteral("Dernières ventes");
    const std::optional<ReportScope> scope = report_requests::salesScope(tag);
    if (!scope)
        co_return std::vector<nlohmann::json>{};
    BackOfficeRequest request = report_requests::scopedGet(endpoints::lastSales, *scope, token, tag);

    const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    report_requests::printReply(QString(), reply);
    // The status is checked before the body, so a non-200 answer never reaches JSON parsing.
    if (reply.status != 200)
        throw AppError(QStringLiteral("Erreur serveur"));
    nlohmann::json answer;
    try {
        answer = reply.jsonObject();
    } catch (const BackOfficeError&) {
        throw AppError(QStringLiteral("Erreur API"));
    }
    const auto status = answer.find("status");
    const auto sales = answer.find("sales");
    // The answer must say "success" and carry a "sales" array; any other shape is reported as
    // "Erreur API".
    if (status == answer.end() || *status != "success" || sales == answer.end() || !sales->is_array())
        throw AppError(QStringLiteral("Erreur API"));
    std::vector<nlohmann::json> list;
    for (nlohmann::json& sale : *sales) {
        // Entries that are not objects are dropped without failing the whole list.
        if (sale.is_object())
            list.push_back(std::move(sale));
    }
    co_return list;
}

QCoro::Task<nlohmann::json> ReportService::cancelSale(QString idLocal)
{
    const std::optional<QString> token = session::apiToken();
    if (!token || token->isEmpty())
        throw AppError(QStringLiteral("Token manquant"));
    ReportScope scope = ReportScope::current();
    // Unlike getLastSales, manual mode without an open activity is an error here, so a
    // cancellation is never sent without its activity filter.
    if (scope.isManual()) {
        if (!scope.userId)
            throw AppError(QStringLiteral("Identifiant utilisateur manquant"));
        scope.readOpenActivity();
        if (!scope.activityId)
            throw AppError(QStringLiteral("Impossible d'annuler : aucune activité n'est ouverte."));
    }
    // A cashier with an empty id counts as none, both in the form and in the log line.
    const bool withCashier = scope.caissier && !scope.caissier->id.isEmpty();

    QByteArrayList form{formField("id_local", idLocal)};
    if (scope.activityId)
        form.append(formField("activity_id", *scope.activityId));
    if (withCashier)
        form.append(formField("caissier_id", scope.caissier->id));
    DebugLogService::log(QStringLiteral("🔴 [Annulation] mode=%1 | vente=%2 | activité=%3 | caissier=%4")
                             .arg(scope.mode, idLocal, scope.activityOr(QStringLiteral("NON FILTRÉE")),
                                  withCashier ? scope.caissier->id : QStringLiteral("AUCUN")));

    BackOfficeRequest request;
    request.method = BackOfficeRequest::Method::Post;
    request.path = endpoints::cancelSale;
    request.body = form.join('&');
    request.contentType = "application/x-www-form-urlencoded";
    request.token = token;
    // Captured before the wait, so the local update can tell whether the user signed out or
    // switched while the request was in flight.
    const SessionMark session = SessionMark::capture();
    const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    report_requests::printReply(QStringLiteral("CANCEL "), reply);
    if (reply.status != 200)
        throw AppError(QStringLiteral("Erreur serveur : ") + report_requests::refusalText(reply));
    nlohmann::json answer;
    try {
        answer = reply.jsonObject();
    } catch (const BackOfficeError&) {
        throw AppError(QStringLiteral("Réponse invalide du serveur"));
    }
    const auto status = answer.find("status");
    // A parsed answer whose status is not "success" is returned unchanged without touching the
    // local sale, so the caller can read the refusal.
    if (status != answer.end() && *status == "success") {
        // Throws when the session changed during the request, so the sale is never marked in a
        // database opened by another session; the call then fails even though the back office
        // accepted the cancellation.
        session.ensureCurrent();
        DBHelper::instance().updateVenteStatus(idLocal, QStringLiteral("cancelled"));
        DebugLogService::log(QStringLiteral("Vente %1 marquée cancelled dans SQLite.").arg(idLocal));
    }
    co_return answer;
}
