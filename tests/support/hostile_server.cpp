/*
 * Serves scripted HTTP answers on a loopback port from the test's own event loop. Each accepted
 * socket buffers its bytes until the headers and the body of the declared Content-Length are in.
 * serve then picks the answer whose suffix is the longest match for the path, or a 404. The head
 * is written at once. The body then goes out whole, one byte per timer tick, or followed by space
 * filler fed each time the write buffer drains. bodyBytesSent counts body and filler bytes handed
 * to the socket, and receivedPaths records each path without its query.
 */
#include "support/hostile_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Filler goes out in pieces of this size. A new piece is added only once no more than this is
// still queued, so the server never runs far ahead of what the reader has taken.
constexpr qint64 kChunk = 64 * 1024;

// Any status other than these three gets the word Status in its status line.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

HostileServer::HostileServer()
{
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

HostileServer::~HostileServer() = default;

QString HostileServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

// A second answer for the same suffix replaces the first.
void HostileServer::answer(const QString& pathSuffix, Answer answer) { answers_[pathSuffix] = std::move(answer); }

// With answers for "/items" and "/shop/items", the path "/api/shop/items" ends with both, and the
// 11-character suffix beats the 6-character one. An empty suffix matches every path, so it acts as
// a catch-all. The result is null when nothing matches.
const HostileServer::Answer* HostileServer::answerFor(const QByteArray& path) const
{
    const Answer* best = nullptr;
    qsizetype bestLength = -1;
    const QString text = QString::fromLatin1(path);
    for (const auto& [suffix, answer] : answers_) {
        if (text.endsWith(suffix) && suffix.size() > bestLength) {
            best = &answer;
            bestLength = suffix.size();
        }
    }
    return best;
}

void HostileServer::accept()
{
    // Drains every pending connection, since one newConnection signal may stand for several. Each
    // socket gets its own shared receive buffer, captured by its readyRead handler.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        auto received = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
            received->append(socket->readAll());
            // Nothing is served until the blank line ending the headers is in. The 15 bytes
            // skipped are "content-length:". For example, headers ending at offset 100 with a
            // length of 20 need at least 124 bytes.
            const qsizetype headerEnd = received->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            qint64 contentLength = 0;
            for (const QByteArray& line : received->left(headerEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
            }
            if (received->size() < headerEnd + 4 + contentLength)
                return;
            const QList<QByteArray> requestLine = received->left(received->indexOf("\r\n")).split(' ');
            // The path is the second word of the request line with any query cut off. It is empty
            // when the request line has no second word.
            const QByteArray path = requestLine.value(1).split('?').value(0);
            received->clear();
            serve(socket, path);
        });
    }
}

void HostileServer::serve(QTcpSocket* socket, const QByteArray& path)
{
    receivedPaths.append(QString::fromLatin1(path));
    // Paths with no scripted answer get a 404 with a short plain-text body.
    static const Answer notFound{404, "text/plain", "not found", {}, std::nullopt, {}, 0};
    const Answer* found = answerFor(path);
    const Answer answer = found ? *found : notFound;

    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    head += "Content-Type: " + answer.contentType + "\r\nConnection: close\r\n";
    for (const auto& [name, value] : answer.headers)
        head += name + ": " + value + "\r\n";
    // Endless answers declare no length, so their body ends only with the connection. Otherwise
    // declaredLength may claim more than is sent: 1000 declared over a 10-byte body leaves the
    // client 990 bytes short when the connection closes.
    if (answer.endlessBytes == 0)
        head += "Content-Length: " + QByteArray::number(answer.declaredLength.value_or(answer.body.size())) + "\r\n";
    head += "\r\n";
    socket->write(head);

    // guarded turns null once the socket is deleted on disconnect, which the filler code checks
    // because bytesWritten can still fire late.
    QPointer<QTcpSocket> guarded(socket);
    // Drip mode ignores endlessBytes. The timer belongs to the socket, so it dies with it. A
    // 5-byte body at 100 ms takes about half a second, and the sixth tick closes the connection.
    if (answer.drip.count() > 0) {
        auto* timer = new QTimer(socket);
        auto position = std::make_shared<qsizetype>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, position, body = answer.body] {
            if (*position >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(body.mid((*position)++, 1));
            ++bodyBytesSent;
        });
        timer->start(answer.drip);
        return;
    }

    socket->write(answer.body);
    bodyBytesSent += answer.body.size();
    if (answer.endlessBytes == 0) {
        socket->disconnectFromHost();
        return;
    }
    // Filler as fast as the peer takes it: a new chunk whenever the previous one has left.
    auto remaining = std::make_shared<qint64>(answer.endlessBytes);
    // Runs once now and again after every bytesWritten. It stops once the peer has gone, so
    // bodyBytesSent shows how much the client took. For example, 150 KiB of filler leaves as 64,
    // 64 and 22 KiB pieces before the close.
    const auto sendMore = [this, guarded, remaining] {
        if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
            return;
        if (*remaining <= 0) {
            guarded->disconnectFromHost();
            return;
        }
        if (guarded->bytesToWrite() > kChunk)
            return;
        const qint64 size = std::min(kChunk, *remaining);
        guarded->write(QByteArray(size, ' '));
        *remaining -= size;
        bodyBytesSent += size;
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, sendMore);
    sendMore();
}
