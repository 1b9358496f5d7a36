#pragma once
// An HTTPS server on 127.0.0.1, as the back office always is, on a thread of its own. It answers each
// request with the head of a chunked body, then, once the test lets it, with filler without end, sent as
// fast as the client takes it. It counts the body bytes it managed to send: whether the client stops
// taking an oversized answer while it arrives, even while the till's thread is busy elsewhere, or lets
// it pile up in memory.
//
// Its certificate, made for the test by the openssl tool, is trusted by the process's default TLS
// configuration while the server lives.

#include <QSslConfiguration>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class TlsFloodWorker;

class TlsFloodServer {
public:
    TlsFloodServer();
    ~TlsFloodServer();
    TlsFloodServer(const TlsFloodServer&) = delete;
    TlsFloodServer& operator=(const TlsFloodServer&) = delete;

    QString origin() const;
    int requestsAnswered() const { return answered_.load(); }
    qint64 bodyBytesSent() const { return sent_.load(); }

    // Lets the last answer flow and blocks the calling thread (the till's: it takes nothing meanwhile)
    // until the answer stops moving (the client stopped reading the socket, or went away), or `bytes`
    // have been sent in all, or `limit` passed.
    void floodWhileHolding(qint64 bytes, std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    friend class TlsFloodWorker;
    void noteStill(int answer);

    QTemporaryDir files_;
    QSslConfiguration previousDefault_;
    QThread thread_;
    TlsFloodWorker* worker_ = nullptr;
    quint16 port_ = 0;
    std::atomic<int> answered_{0};
    std::atomic<qint64> sent_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    int stillAnswer_ = 0; // the last answer seen standing still
};
