/*
 * Serves the browser test's pages over plain TCP. Each accepted socket gets its own Exchange, and
 * arriving bytes are fed through http-parser until a whole request is read. Then the socket
 * receives exactly one answer and is closed. POSTs to "/result" are stored in arrival order, other
 * paths are looked up among the set pages, and anything else gets a 404.
 */
#include "page_server.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <http_parser.h>

#include <memory>

namespace {

// Parse state for one connection. `parser.data` points back at it, so the plain C callbacks can
// reach it.
struct Exchange {
    http_parser parser{};
    QByteArray url;
    QByteArray body;
    bool complete = false;
};

Exchange& exchangeOf(http_parser* parser) { return *static_cast<Exchange*>(parser->data); }

const http_parser_settings& requestSettings()
{
    // Built once and shared by every connection. The callbacks append because a URL or body can
    // arrive split over several reads.
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_url = [](http_parser* p, const char* at, size_t n) {
            exchangeOf(p).url.append(at, static_cast<qsizetype>(n));
            return 0;
        };
        s.on_body = [](http_parser* p, const char* at, size_t n) {
            exchangeOf(p).body.append(at, static_cast<qsizetype>(n));
            return 0;
        };
        s.on_message_complete = [](http_parser* p) {
            exchangeOf(p).complete = true;
            return 0;
        };
        return s;
    }();
    return settings;
}

QByteArray answer(int status, const QByteArray& type, const QByteArray& body)
{
    // Any status below 300 is labelled OK and the rest Not Found. "Connection: close" matches the
    // disconnect that follows every answer.
    return "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK" : " Not Found")
         + "\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size())
         + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

PageServer::PageServer()
{
    server_.listen(QHostAddress(QHostAddress::LocalHost), 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection())
            serve(socket);
    });
}

void PageServer::serve(QTcpSocket* socket)
{
    // Owned by the readyRead lambda, so the parse state lives as long as that connection to the
    // socket.
    auto exchange = std::make_shared<Exchange>();
    http_parser_init(&exchange->parser, HTTP_REQUEST);
    exchange->parser.data = exchange.get();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange] {
        const QByteArray bytes = socket->readAll();
        http_parser_execute(&exchange->parser, &requestSettings(), bytes.constData(), static_cast<size_t>(bytes.size()));
        // A malformed request is dropped without any answer.
        if (HTTP_PARSER_ERRNO(&exchange->parser) != HPE_OK) {
            socket->abort();
            return;
        }
        if (!exchange->complete)
            return;
        // The query string is ignored, so "/allowed.html?x" still finds its page.
        const QByteArray path = exchange->url.split('?').first();
        if (exchange->parser.method == HTTP_POST && path == "/result") {
            results_.append(exchange->body);
            socket->write(answer(200, "text/plain", "merci"));
        } else if (pages_.contains(path)) {
            socket->write(answer(200, "text/html; charset=utf-8", pages_.value(path)));
        } else {
            socket->write(answer(404, "text/plain", "absent"));
        }
        socket->disconnectFromHost();
    });
}
