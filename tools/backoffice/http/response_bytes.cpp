/*
 * Builds the raw HTTP/1.1 answer: the status line, an optional Content-Type, a Content-Length
 * taken from the body, a Connection header matching keepAlive, a blank line, then the body.
 */
#include "http/response_bytes.h"

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    // Unlisted statuses get a generic phrase: 201 gives "OK" and 422 gives "Error".
    default: return status < 400 ? "OK" : "Error";
    }
}

} // namespace

QByteArray responseBytes(const HttpResponse& response, bool keepAlive)
{
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                       + "\r\n";
    if (!response.contentType.isEmpty())
        bytes += "Content-Type: " + response.contentType + "\r\n";
    // Content-Length is sent even for an empty body (0), so a kept-alive client knows where the
    // answer ends.
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    bytes += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    bytes += "\r\n";
    bytes += response.body;
    return bytes;
}
