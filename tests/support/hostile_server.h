#pragma once
// A server on 127.0.0.1 that answers with exactly what a test scripts, down to the bytes and their
// pace: any status and headers, a body sent whole, one byte at a time, cut short, or without end. It
// runs on the test's event loop and counts the body bytes it managed to hand to the network, which
// tells whether the till stopped reading an oversized answer while it arrived.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QTcpServer>

#include <chrono>
#include <map>
#include <optional>

class QTcpSocket;

class HostileServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The Content-Length sent; the body's own length when unset. A longer one with the connection
        // closed after the body is a truncated answer.
        std::optional<qint64> declaredLength;
        // One byte of the body every `drip` when not zero.
        std::chrono::milliseconds drip{0};
        // After the body, filler bytes until the peer goes away or this many were sent (no length
        // declared: the answer ends when the connection does).
        qint64 endlessBytes = 0;
    };

    HostileServer();
    ~HostileServer() override;

    QString origin() const;
    // The answer to requests whose path ends with `pathSuffix`; the longest matching suffix wins.
    void answer(const QString& pathSuffix, Answer answer);
    void forgetAnswers() { answers_.clear(); }

    QStringList receivedPaths;
    qint64 bodyBytesSent = 0;

private:
    void accept();
    void serve(QTcpSocket* socket, const QByteArray& path);
    const Answer* answerFor(const QByteArray& path) const;

    QTcpServer server_;
    std::map<QString, Answer> answers_;
};
