/*
 * Converts each Qt HttpServer request into an HttpRequest, hands it to the single handler given at
 * construction, and writes the handler's HttpResponse straight onto the TCP socket. The answer is
 * written at once, written after delayMs on a timer, or replaced by aborting the connection.
 * Keep-alive is taken from the request's Connection header and stated in the answer.
 */
#include "http/loopback_http_server.h"

#include "http/response_bytes.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

HttpRequest toHttpRequest(const QHttpServerRequest& request)
{
    HttpRequest converted;
    converted.method = methodName(request.method());
    converted.path = request.url().path(QUrl::FullyDecoded);
    // The query is kept percent-encoded so that FormFields::parse can tell an encoded '&' or '='
    // from a separator.
    converted.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    converted.query = FormFields::parse(converted.rawQuery);
    converted.headers = request.headers();
    converted.body = request.body();
    converted.peer = request.remoteAddress();
    return converted;
}

void writeAnswer(QTcpSocket* socket, const HttpResponse& response, bool keepAlive)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return; // the client gave up waiting
    if (response.dropConnection) {
        // abort() closes at once and discards anything buffered, so the client sees the connection
        // end without a status line.
        socket->abort();
        return;
    }
    socket->write(responseBytes(response, keepAlive));
    // disconnectFromHost lets the bytes already written go out before the connection closes.
    if (!keepAlive)
        socket->disconnectFromHost();
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QAbstractHttpServer(parent), handler_(std::move(handler))
{
}

quint16 LoopbackHttpServer::listenOnLoopback(quint16 port)
{
    return listen(QHostAddress::LocalHost, port);
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const HttpRequest converted = toHttpRequest(request);
    const HttpResponse response = handler_(converted);
    // Any Connection value other than "close" keeps the connection open, including a missing
    // header, which gives an empty value and so keepAlive true.
    const bool keepAlive = converted.header("Connection").compare("close", Qt::CaseInsensitive) != 0;
    if (response.delayMs <= 0) {
        writeAnswer(socket, response, keepAlive);
        return true;
    }
    // The socket is the timer's context: if it is destroyed first, the late answer is never written.
    QTimer::singleShot(response.delayMs, socket, [socket = QPointer<QTcpSocket>(socket), response, keepAlive] {
        if (socket)
            writeAnswer(socket, response, keepAlive);
    });
    return true;
}

void LoopbackHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket* socket)
{
    // Never reached: handleRequest answers every request.
    HttpResponse notFound = HttpResponse::bytes("Not found", "text/plain; charset=utf-8", 404);
    writeAnswer(socket, notFound, false);
}
