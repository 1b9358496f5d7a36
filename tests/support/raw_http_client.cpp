/*
 * Drives a QTcpSocket synchronously by spinning short nested event loops. One http_parser, kept
 * across reads, parses every byte, so an answer split over many reads, or several answers on one
 * connection, come out as separate HttpReply values. The static callbacks find their client
 * through parser_.data and build current_. On message completion, current_ moves into the replies_
 * queue, which next drains oldest first. Writing only queues bytes on the socket; they leave while
 * a wait spins.
 */
#include "support/raw_http_client.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

std::optional<QByteArray> HttpReply::header(const QByteArray& name) const
{
    // The first header with a matching name wins.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

nlohmann::json HttpReply::json() const
{
    // With exceptions off, a body that is not JSON, an empty one included, yields a discarded
    // value that is_discarded() detects, instead of throwing.
    return nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
}

namespace {

RawHttpClient& clientOf(http_parser* parser)
{
    return *static_cast<RawHttpClient*>(parser->data);
}

} // namespace

RawHttpClient::RawHttpClient(quint16 port)
{
    http_parser_init(&parser_, HTTP_RESPONSE);
    // The callbacks cast data back to this client, so it must be set before any bytes are parsed.
    parser_.data = this;
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { readAvailable(); });
    socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // Waits up to five seconds for the connection to succeed or fail. A refused connection leaves
    // the socket unconnected, which connected() then reports.
    spinUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState
                              || socket_.state() == QAbstractSocket::UnconnectedState; },
              std::chrono::seconds(5));
}

void RawHttpClient::send(const QByteArray& bytes)
{
    socket_.write(bytes);
    // flush starts the write at once, but send does not wait for the bytes to leave.
    socket_.flush();
}

bool RawHttpClient::sendAll(const QByteArray& bytes, std::chrono::milliseconds limit)
{
    if (!connected())
        return false;
    socket_.write(bytes);
    spinUntil([this] { return socket_.bytesToWrite() == 0 || !connected(); }, limit);
    return connected() && socket_.bytesToWrite() == 0;
}

std::optional<HttpReply> RawHttpClient::next(std::chrono::milliseconds limit)
{
    spinUntil([this] { return !replies_.empty() || socket_.state() == QAbstractSocket::UnconnectedState; }, limit);
    // Parses anything still in the socket's buffer, for example when the wait ended on a
    // disconnect, before deciding whether an answer came.
    readAvailable();
    if (replies_.empty())
        return std::nullopt;
    HttpReply reply = std::move(replies_.front());
    replies_.pop_front();
    return reply;
}

bool RawHttpClient::waitClosed(std::chrono::milliseconds limit)
{
    spinUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, limit);
    return socket_.state() == QAbstractSocket::UnconnectedState;
}

std::optional<HttpReply> RawHttpClient::exchange(quint16 port, const QByteArray& request)
{
    // The connection lives only as long as this temporary client, with next's default five-second
    // wait.
    RawHttpClient client(port);
    client.send(request);
    return client.next();
}

void RawHttpClient::readAvailable()
{
    const QByteArray bytes = socket_.readAll();
    if (!bytes.isEmpty())
        http_parser_execute(&parser_, &responseSettings(), bytes.constData(), static_cast<size_t>(bytes.size()));
}

void RawHttpClient::spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    // Each round runs a nested loop that quits on any socket activity or after 10 ms, then checks
    // done and the elapsed time again. The limit can therefore be overshot by about one tick, and
    // an idle socket with a 50 ms limit takes about five rounds.
    while (!done() && clock.elapsed() < limit.count()) {
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QTcpSocket::stateChanged, &loop, &QEventLoop::quit);
        QObject::connect(&socket_, &QTcpSocket::bytesWritten, &loop, &QEventLoop::quit);
        tick.start(10);
        loop.exec();
    }
}

int RawHttpClient::onStatus(http_parser* parser, const char*, size_t)
{
    clientOf(parser).current_.status = static_cast<int>(parser->status_code);
    return 0;
}

int RawHttpClient::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    RawHttpClient& client = clientOf(parser);
    // http_parser may hand over one header name in several pieces. A field after a value starts a
    // new pair, and a field after a field extends the name, so "Cont" then "ent-Type" become one
    // name. An empty list starts the first pair of each reply.
    if (client.inValue_ || client.current_.headers.isEmpty())
        client.current_.headers.append(std::pair<QByteArray, QByteArray>());
    client.inValue_ = false;
    client.current_.headers.last().first.append(at, static_cast<qsizetype>(length));
    return 0;
}

int RawHttpClient::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    RawHttpClient& client = clientOf(parser);
    // Marks that a value is in progress, so the next field callback starts a new pair.
    client.inValue_ = true;
    client.current_.headers.last().second.append(at, static_cast<qsizetype>(length));
    return 0;
}

int RawHttpClient::onBody(http_parser* parser, const char* at, size_t length)
{
    clientOf(parser).current_.body.append(at, static_cast<qsizetype>(length));
    return 0;
}

int RawHttpClient::onMessageComplete(http_parser* parser)
{
    RawHttpClient& client = clientOf(parser);
    client.current_.status = static_cast<int>(parser->status_code);
    // std::exchange moves the finished reply out and leaves an empty one for the next answer on
    // the same connection. Resetting inValue_ lets that answer's first header start a new pair.
    client.replies_.push_back(std::exchange(client.current_, HttpReply{}));
    client.inValue_ = false;
    return 0;
}

const http_parser_settings& RawHttpClient::responseSettings()
{
    // Built once and shared by every client. http_parser_settings_init leaves the other callbacks
    // unset, so those events are ignored.
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_status = &RawHttpClient::onStatus;
        s.on_header_field = &RawHttpClient::onHeaderField;
        s.on_header_value = &RawHttpClient::onHeaderValue;
        s.on_body = &RawHttpClient::onBody;
        s.on_message_complete = &RawHttpClient::onMessageComplete;
        return s;
    }();
    return settings;
}

QByteArray httpRequest(const QByteArray& method, const QByteArray& target, const QList<QByteArray>& headers,
                       const std::optional<QByteArray>& body)
{
    // Host is fixed. Headers are copied as given, malformed ones included. A present but empty
    // body still sends "Content-Length: 0", while no body sends no length at all.
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray& header : headers)
        request += header + "\r\n";
    if (body)
        request += "Content-Length: " + QByteArray::number(body->size()) + "\r\n";
    request += "\r\n";
    if (body)
        request += *body;
    return request;
}
