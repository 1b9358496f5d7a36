#include "services/report_requests.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/session.h"

namespace report_requests {

QString requiredToken()
{
    const std::optional<QString> token = session::apiToken();
    if (!token || token->isEmpty())
        throw AppError(QStringLiteral("Token manquant"));
    return *token;
}

QString bodyExcerpt(const BackOfficeReply& reply, int maxCharacters)
{
    QString text;
    try {
        text = reply.text();
    } catch (const BackOfficeError&) {
        text = QString::fromLatin1(reply.body);
    }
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
        const auto message = answer.find("message");
        if (message != answer.end() && message->is_string() && !message->get<std::string>().empty())
            return QString::fromStdString(message->get<std::string>());
    } catch (const std::exception&) {
        // Not a JSON object: the status says enough.
    }
    return QStringLiteral("HTTP %1").arg(reply.status);
}

} // namespace report_requests
