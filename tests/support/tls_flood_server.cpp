/*
 * Runs a TLS server on its own thread that answers HTTP requests with a chunked JSON body that
 * never ends, and lets the test thread wait until the client stops reading. The server object
 * makes a self-signed certificate, adds it to the default TLS configuration and starts a worker
 * moved to its thread, where all socket work happens. The two threads share answered_ and sent_
 * through atomics and stillAnswer_ under the mutex, which noteStill raises and floodWhileHolding
 * waits on. floodWhileHolding floods whichever answer began last, so a request must have arrived
 * first.
 */
#include "support/tls_flood_server.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable file ends the test process, since no server can be set up without it.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("TlsFloodServer: cannot read %s", qPrintable(path));
    return file.readAll();
}

constexpr qint64 kChunkBytes = 64 * 1024;
// Pumping stops once this much is queued, plain and encrypted together, so sent_ runs at most
// about 256 KiB ahead of what the connection has taken.
constexpr qint64 kQueuedBytes = 256 * 1024; // what the server keeps ready to leave
// How long an answer may stand still before its client counts as no longer reading.
constexpr int kStillMs = 300;

} // namespace

// Lives on the server's thread.
class TlsFloodWorker : public QObject {
public:
    TlsFloodWorker(TlsFloodServer& owner, QSslConfiguration configuration) : owner_(owner), configuration_(std::move(configuration)) {}

    quint16 listen()
    {
        server_ = new QSslServer(this);
        server_->setSslConfiguration(configuration_);
        if (!server_->listen(QHostAddress::LocalHost))
            qFatal("TlsFloodServer: cannot listen on 127.0.0.1");
        connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] { accept(); });
        stillCheck_ = new QTimer(this);
        stillCheck_->setInterval(kStillMs);
        // Every 300 ms the running total is compared with the previous check's; no new byte in
        // that window marks the current answer as standing still.
        connect(stillCheck_, &QTimer::timeout, this, [this] {
            if (owner_.sent_.load() == sentAtLastCheck_)
                owner_.noteStill(answer_);
            sentAtLastCheck_ = owner_.sent_.load();
        });
        return server_->serverPort();
    }

    // The last answer begun flows from now on.
    void flood()
    {
        flooding_ = true;
        sentAtLastCheck_ = owner_.sent_.load();
        stillCheck_->start();
        // Fills the queue at once; after that only encryptedBytesWritten calls pump again, as
        // bytes leave.
        pump();
    }

private:
    void accept()
    {
        while (QTcpSocket* connection = server_->nextPendingConnection()) {
            auto* socket = qobject_cast<QSslSocket*>(connection);
            // Each connection buffers its request until a blank line ends the head; the lambda
            // holds the shared pointer, so the buffer lives as long as that connection's handler.
            auto request = std::make_shared<QByteArray>();
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, socket] {
                if (socket == socket_)
                    pump();
            });
            connect(socket, &QSslSocket::readyRead, this, [this, socket, request] {
                request->append(socket->readAll()); // a request's body, if any, is read and left aside
                // A socket already being answered is ignored, so later bytes on it never start a
                // second answer.
                if (socket == socket_ || !request->contains("\r\n\r\n"))
                    return;
                begin(socket);
            });
        }
    }

    void begin(QSslSocket* socket)
    {
        // Only one answer is live: an older socket is dropped, and flooding waits for flood() to
        // be called again.
        if (socket_)
            socket_->disconnectFromHost();
        socket_ = socket;
        flooding_ = false;
        stillCheck_->stop();
        // Answers are numbered from 1; the third request gets 3, and if its socket later
        // disconnects, 3 is reported as still.
        const int answer = ++answer_;
        // An answer whose client went away stands still for good.
        connect(socket, &QSslSocket::disconnected, this, [this, answer] { owner_.noteStill(answer); });
        const QByteArray start = R"({"status": "success", "products": [)";
        // Each chunk is its size in hex, CRLF, the bytes, CRLF; the opening text is 35 bytes, so
        // its size line reads 23.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                      "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
                      + QByteArray::number(start.size(), 16) + "\r\n" + start + "\r\n");
        // Stored only once the head is queued, so requestsAnswered counts answers begun.
        owner_.answered_ = answer;
    }

    void pump()
    {
        // One chunk carries 65,536 spaces, so its size line reads 10000; only the payload, not the
        // framing, is added to sent_.
        static const QByteArray chunk = QByteArray::number(kChunkBytes, 16) + "\r\n" + QByteArray(kChunkBytes, ' ') + "\r\n";
        while (flooding_ && socket_ && socket_->state() == QAbstractSocket::ConnectedState
               && socket_->bytesToWrite() + socket_->encryptedBytesToWrite() < kQueuedBytes) {
            socket_->write(chunk);
            owner_.sent_ += kChunkBytes;
        }
    }

    TlsFloodServer& owner_;
    QSslConfiguration configuration_;
    QSslServer* server_ = nullptr;
    QPointer<QSslSocket> socket_; // the last answer's
    bool flooding_ = false;
    int answer_ = 0;
    QTimer* stillCheck_ = nullptr;
    qint64 sentAtLastCheck_ = 0;
};

TlsFloodServer::TlsFloodServer()
{
    const QString certificatePath = files_.filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = files_.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                                              keyPath, "-out", certificatePath});
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        qFatal("TlsFloodServer: the openssl tool could not make a certificate");
    const QSslCertificate certificate(readFile(certificatePath), QSsl::Pem);
    const QSslKey key(readFile(keyPath), QSsl::Rsa, QSsl::Pem);

    previousDefault_ = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = previousDefault_;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    QSslConfiguration serving = previousDefault_;
    serving.setLocalCertificate(certificate);
    serving.setPrivateKey(key);
    worker_ = new TlsFloodWorker(*this, serving);
    worker_->moveToThread(&thread_);
    thread_.start();
    // Blocking, so port_ is known before the constructor returns.
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
}

TlsFloodServer::~TlsFloodServer()
{
    // Deleted on its own thread, where its server, timer and sockets live, and before that thread
    // stops.
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    QSslConfiguration::setDefaultConfiguration(previousDefault_);
}

QString TlsFloodServer::origin() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }

void TlsFloodServer::noteStill(int answer)
{
    {
        const std::lock_guard lock(mutex_);
        // max keeps the highest answer reported, so a late report for an older answer cannot lower
        // it.
        stillAnswer_ = std::max(stillAnswer_, answer);
    }
    changed_.notify_all();
}

void TlsFloodServer::floodWhileHolding(qint64 bytes, std::chrono::milliseconds limit)
{
    // Read before flooding starts: the wait ends when this answer or a later one stands still.
    const int answer = answered_.load();
    // Queued without blocking: the worker starts pumping on its thread while this thread goes on
    // to wait.
    QMetaObject::invokeMethod(worker_, [this] { worker_->flood(); });
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Woken when the answer stands still; the bytes sent are looked at every few milliseconds.
    while (stillAnswer_ < answer && sent_.load() < bytes && std::chrono::steady_clock::now() < deadline)
        changed_.wait_for(lock, std::chrono::milliseconds(5));
}
