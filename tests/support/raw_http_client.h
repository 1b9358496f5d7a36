#pragma once
// A bare HTTP/1.1 client over a real socket, for tests of the print bridge: it sends exactly the bytes
// a test writes (malformed ones included) and reads the answers back with http-parser, running the
// event loop while it waits, so the server may live in the same thread.

#include <QByteArray>
#include <QList>
#include <QTcpSocket>

#include <http_parser.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

struct HttpReply {
    int status = 0;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header, by case-insensitive name; nothing when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
    bool hasCorsHeaders() const { return header("access-control-allow-origin").has_value(); }
    // The body as JSON; null when it is not JSON.
    nlohmann::json json() const;
};

class RawHttpClient {
public:
    explicit RawHttpClient(quint16 port);
    RawHttpClient(const RawHttpClient&) = delete;
    RawHttpClient& operator=(const RawHttpClient&) = delete;

    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray& bytes);
    // The next whole answer (a "100 Continue" counts as one); nothing when none came in time or the
    // server closed first.
    std::optional<HttpReply> next(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // True when the server closed the connection within the limit.
    bool waitClosed(std::chrono::milliseconds limit = std::chrono::seconds(5));
    // Writes `bytes`, waiting until the socket has taken them; false when the connection closed first.
    bool sendAll(const QByteArray& bytes, std::chrono::milliseconds limit = std::chrono::seconds(5));
    qint64 pendingToWrite() const { return socket_.bytesToWrite(); }

    // One request on a new connection, its answer.
    static std::optional<HttpReply> exchange(quint16 port, const QByteArray& request);

private:
    void readAvailable();
    void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    static const http_parser_settings& responseSettings();
    static int onStatus(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    QTcpSocket socket_;
    http_parser parser_{};
    HttpReply current_;
    bool inValue_ = false;
    std::deque<HttpReply> replies_;
};

// Builds a request: method, target, headers ("Name: value" lines), optional body with its length.
QByteArray httpRequest(const QByteArray& method, const QByteArray& target, const QList<QByteArray>& headers = {},
                       const std::optional<QByteArray>& body = std::nullopt);
