/*
 * Case-insensitive header lookup, construction of answers, and the JSON serialisation that every
 * JSON answer goes through.
 */
#include "http/http_exchange.h"

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(const Json& body, int status)
{
    return bytes(jsonText(body), QByteArrayLiteral("application/json; charset=utf-8"), status);
}

HttpResponse HttpResponse::bytes(QByteArray body, QByteArray contentType, int status)
{
    HttpResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    return response;
}

QByteArray jsonText(const Json& value)
{
    // Compact output (indent -1) that keeps non-ASCII as UTF-8 (ensure_ascii false);
    // error_handler_t::replace substitutes invalid byte sequences instead of throwing.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}
