/*
 * Helpers the report services call in turn: requiredToken first, salesScope to decide whether a
 * request is worth sending, scopedGet to build it, then printReply and refusalText once the answer
 * is back. None of them keeps state; each reads the session or the scope afresh.
 */
#include "services/report_requests.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/session.h"
#include "services/debug_log_service.h"

namespace report_requests {

QString requiredToken()
{
    const std::optional<QString> token = session::apiToken();
    // A stored but empty token counts as no token, so a request never leaves with an empty one.
    if (!token || token->isEmpty())
        throw AppError(QStringLiteral("Token manquant"));
    return *token;
}

std::optional<ReportScope> salesScope(const QString& tag)
{
    ReportScope scope = ReportScope::current();
    // Outside manual mode the scope is returned as read, with no activity, so the request carries
    // no activity filter.
    if (scope.isManual()) {
        if (!scope.userId)
            throw AppError(QStringLiteral("Identifiant utilisateur manquant"));
        scope.readOpenActivity();
        // Returning nothing instead of throwing lets the caller answer with an empty report and
        // send no request.
        if (!scope.activityId) {
            DebugLogService::log(QStringLiteral("🔎 [%1] Mode manuel : aucune activité ouverte.").arg(tag));
            return std::nullopt;
        }
    }
    return scope;
}

BackOfficeRequest scopedGet(const QString& path, const ReportScope& scope, const QString& token, const QString& tag)
{
    BackOfficeRequest request;
    request.path = path;
    request.query = scope.query();
    request.contentType = "application/json";
    request.token = token;
    DebugLogService::log(QStringLiteral("🔎 [%1] mode=%2 | caissier=%3 | activité=%4 | URL=%5")
                             .arg(tag, scope.mode, scope.cashierNameOrNone(), scope.activityOr(QStringLiteral("NON FILTRÉE")),
                                  BackOfficeClient::apiUrl(request.path, request.query).toString()));
    return request;
}

QString bodyExcerpt(const BackOfficeReply& reply, int maxCharacters)
{
    QString text;
    try {
        text = reply.text();
    } catch (const BackOfficeError&) {
        text = QString::fromLatin1(reply.body);
    }
    // Example: a 5000-character body gives its first 4000 characters followed by "… (5000
    // caractères)", which is the full length and not the number cut.
    if (text.size() > maxCharacters)
        return text.left(maxCharacters) + QStringLiteral("… (%1 caractères)").arg(text.size());
    return text;
}

void printReply(const QString& prefix, const BackOfficeReply& reply)
{
    console::line(prefix + QStringLiteral("STATUS: %1").arg(reply.status));
    console::line(prefix + QStringLiteral("BODY: ") + bodyExcerpt(reply));
}

QString refusalText(const BackOfficeReply& reply)
{
    try {
        const nlohmann::json answer = reply.jsonObject();
        // Any decoding failure, or a message that is missing, not a string or empty, falls through
        // to the status: a 403 with an HTML body gives "HTTP 403".
        const auto message = answer.find("message");
        if (message != answer.end() && message->is_string() && !message->get<std::string>().empty())
            return QString::fromStdString(message->get<std::string>());
    } catch (const std::exception&) {
        // Not a JSON object: the status says enough.
    }
    return QStringLiteral("HTTP %1").arg(reply.status);
}

} // namespace report_requests
