#pragma once
// The HTTP front of the back office. Qt HttpServer reads and parses the requests; every answer is
// written by hand (see response_bytes.h), which lets an answer be late, be dropped, or carry exactly
// the headers it was given. Listens on 127.0.0.1 only.

#include "http/http_exchange.h"

#include <QAbstractHttpServer>

#include <functional>

class LoopbackHttpServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit LoopbackHttpServer(Handler handler, QObject* parent = nullptr);

    // The port listened on (a free one when `port` is 0), or 0 when listening failed.
    quint16 listenOnLoopback(quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler handler_;
};
