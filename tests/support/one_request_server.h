#pragma once
// An HTTP server on 127.0.0.1 for one request, served on a thread of its own with plain sockets: it
// reads while the test's thread is busy elsewhere (not running its event loop), which shows what the
// client sent without any help from that thread. It takes one whole request (headers and the body of
// its Content-Length), then writes the bytes the test gives as the answer.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

class OneRequestServer {
public:
    OneRequestServer();
    ~OneRequestServer();
    OneRequestServer(const OneRequestServer&) = delete;
    OneRequestServer& operator=(const OneRequestServer&) = delete;

    QString origin() const;
    // The whole request as received, once it has arrived; nothing when it was not whole within `limit`.
    std::optional<QByteArray> requestWithin(std::chrono::milliseconds limit);
    // Written as they are, then the connection is closed.
    void answer(const QByteArray& bytes);

private:
    void serve();

    int listener_ = -1;
    quint16 port_ = 0;
    std::promise<std::optional<QByteArray>> request_;
    std::future<std::optional<QByteArray>> requestArrived_ = request_.get_future();
    std::promise<QByteArray> answer_;
    bool answered_ = false;
    std::thread thread_;
};
