#include "admin/fault_answers.h"

#include <cmath>

namespace {

const QByteArray htmlErrorPage =
    "<!DOCTYPE html>\n<html><head><title>500 Internal Server Error</title></head>\n"
    "<body><h1>Internal Server Error</h1>\n"
    "<p>The server encountered an internal error and was unable to complete your request.</p>\n"
    "<hr><address>Apache/2.4 (Debian) Server at 127.0.0.1</address></body></html>\n";

// For example, a Status rule with httpStatus 503 answers 503, and with 0 it falls back to 500.
int statusOr(const FaultRule& rule, int fallback) { return rule.httpStatus != 0 ? rule.httpStatus : fallback; }

HttpResponse inLatin1(HttpResponse real, bool withCharset)
{
    // Characters outside Latin-1 become "?", as a Latin-1 back office would send them.
    real.body = QString::fromUtf8(real.body).toLatin1();
    // Keeps only the media type before the first ';', which discards any charset already present.
    // "application/json; charset=utf-8" becomes "application/json", and withCharset then appends
    // "; charset=ISO-8859-1".
    const QByteArray mime = real.contentType.split(';').front().trimmed();
    real.contentType = withCharset ? mime + "; charset=ISO-8859-1" : mime;
    return real;
}

} // namespace

HttpResponse faultAnswer(const FaultRule& rule)
{
    switch (rule.kind) {
    case FaultKind::Status:
        return HttpResponse::json({{"status", "error"}, {"message", "Erreur interne du serveur (simulée)."}},
                                  statusOr(rule, 500));
    case FaultKind::HtmlPage:
        // The page reads as a server error, but its status defaults to 200, so a client that
        // checks only the status sees success.
        return HttpResponse::bytes(htmlErrorPage, "text/html; charset=utf-8", statusOr(rule, 200));
    case FaultKind::NotJson:
        // The body is a text warning followed by a cut-off JSON fragment, sent under a JSON
        // content type so that any JSON parse of it fails.
        return HttpResponse::bytes("Warning: mysqli_connect(): (HY000/2002) Connection refused in "
                                   "/var/www/api/db.php on line 4\n{\"status\":\"succ",
                                   "application/json; charset=utf-8", statusOr(rule, 200));
    case FaultKind::Refusal: {
        const QString message =
            rule.message.isEmpty() ? QStringLiteral("Opération refusée par le serveur (simulation).") : rule.message;
        return HttpResponse::json({{"status", "error"}, {"message", message.toStdString()}}, statusOr(rule, 200));
    }
    case FaultKind::InvalidToken:
        return HttpResponse::json({{"status", "invalid_token"}, {"message", "Session expirée, reconnectez-vous."}},
                                  statusOr(rule, 200));
    case FaultKind::Drop: {
        // Every other field keeps its default, and only dropConnection carries the instruction to
        // close without answering.
        HttpResponse dropped;
        dropped.dropConnection = true;
        return dropped;
    }
    case FaultKind::Canned:
        // The body and content type are sent exactly as stored, and each is empty when the rule
        // did not give it.
        return HttpResponse::bytes(rule.cannedBody, rule.cannedContentType, statusOr(rule, 200));
    // These kinds alter the real answer, which faultAnswer does not have, so they fall through to
    // the generic 500 below.
    case FaultKind::Slow:
    case FaultKind::Latin1WithCharset:
    case FaultKind::Latin1WithoutCharset:
        break;
    }
    return HttpResponse::json({{"status", "error"}, {"message", "Erreur interne du serveur."}}, 500);
}

HttpResponse spoiledAnswer(const FaultRule& rule, HttpResponse real)
{
    switch (rule.kind) {
    case FaultKind::Slow:
        // Seconds become whole milliseconds, rounded: 1.5 gives 1500, and 0.0004 gives 0.
        real.delayMs = static_cast<int>(std::lround(rule.seconds * 1000));
        return real;
    case FaultKind::Latin1WithCharset:
        return inLatin1(std::move(real), true);
    case FaultKind::Latin1WithoutCharset:
        return inLatin1(std::move(real), false);
    // Kinds that replace the answer ignore the real one entirely.
    default:
        return faultAnswer(rule);
    }
}
