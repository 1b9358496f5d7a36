#pragma once
// One HTTP request as the back office handles it, and the answer it gives back.

#include "http/form_fields.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

struct HttpRequest {
    QByteArray method;                              // "GET", "POST", ...
    QString path;                                   // decoded, e.g. "/api/sync_sales.php"
    QByteArray rawQuery;                            // as sent, without the "?"
    FormFields query;                               // rawQuery decoded
    QList<QPair<QByteArray, QByteArray>> headers;   // as sent, in order
    QByteArray body;
    QHostAddress peer;

    // The first header named `name`, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType;          // no Content-Type header when empty
    QByteArray body;
    bool dropConnection = false;     // close the connection without any answer
    int delayMs = 0;                 // answer that much later

    static HttpResponse json(const Json& body, int status = 200);
    static HttpResponse bytes(QByteArray body, QByteArray contentType, int status = 200);
};

// The UTF-8 text of `value`; invalid UTF-8 that came from outside is replaced, never fatal.
QByteArray jsonText(const Json& value);
