#include "services/printer/bridge_message.h"

#include <http_parser.h>

QByteArray BridgeResponse::serialize(bool keepAlive) const
{
    QByteArray out;
    out.reserve(256 + jsonBody.size());
    out += "HTTP/1.1 ";
    out += QByteArray::number(status);
    out += ' ';
    out += http_status_str(static_cast<http_status>(status));
    out += "\r\n";
    if (!jsonBody.isEmpty())
        out += "Content-Type: application/json; charset=utf-8\r\n";
    // A 204 carries no length at all; every other answer says how long it is, empty bodies included,
    // so that the connection can be kept for the next request.
    if (status != 204) {
        out += "Content-Length: ";
        out += QByteArray::number(jsonBody.size());
        out += "\r\n";
    }
    for (const auto& [name, value] : headers) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    }
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    out += jsonBody;
    return out;
}
