/*
 * Serves one connection with blocking POSIX sockets on a thread the constructor starts. The thread
 * waits for a client and reads until wholeRequest holds, or until the peer stays silent for
 * kWaitMs or closes. It hands the request, or nothing, to requestWithin through request_. It then
 * blocks on answer_ until answer or the destructor supplies the reply bytes, sends them and closes
 * the connection.
 */
#include "support/one_request_server.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Nothing in these tests takes this long; a client that never sends leaves the thread here.
constexpr int kWaitMs = 20000;

bool readable(int socket)
{
    pollfd watched{socket, POLLIN, 0};
    // Only a ready descriptor returns 1; a timeout or an error gives false.
    return poll(&watched, 1, kWaitMs) == 1;
}

// Whether `data` holds a whole request: its headers and as many body bytes as they declare.
bool wholeRequest(const QByteArray& data)
{
    const qsizetype headersEnd = data.indexOf("\r\n\r\n");
    if (headersEnd < 0)
        return false;
    qint64 length = 0;
    for (const QByteArray& line : data.left(headersEnd).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // Names match trimmed and case-insensitively, and a later Content-Length overrides an
        // earlier one. Headers ending at offset 40 with "Content-Length: 12" need 56 bytes.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    return data.size() >= headersEnd + 4 + length;
}

} // namespace

OneRequestServer::OneRequestServer()
{
    // The zeroed port asks the system for a free one, and getsockname reads back which one it
    // gave.
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 1) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        qFatal("OneRequestServer: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // The thread starts last, after port_ and listener_ are set.
    thread_ = std::thread([this] { serve(); });
}

OneRequestServer::~OneRequestServer()
{
    // When the test never answered, an empty answer releases the thread so join can return.
    if (!answered_)
        answer_.set_value({});
    thread_.join();
    close(listener_);
}

QString OneRequestServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

std::optional<QByteArray> OneRequestServer::requestWithin(std::chrono::milliseconds limit)
{
    if (requestArrived_.wait_for(limit) != std::future_status::ready)
        return std::nullopt;
    return requestArrived_.get();
}

void OneRequestServer::answer(const QByteArray& bytes)
{
    answered_ = true;
    answer_.set_value(bytes);
}

void OneRequestServer::serve()
{
    // When no client comes, the connection stays -1. request_ is still fulfilled and answer_ still
    // awaited, so neither side waits on the other forever.
    const int connection = readable(listener_) ? accept(listener_, nullptr, nullptr) : -1;
    QByteArray received;
    char buffer[65536];
    while (connection >= 0 && !wholeRequest(received) && readable(connection)) {
        const ssize_t count = read(connection, buffer, sizeof buffer);
        if (count <= 0)
            break;
        received.append(buffer, count);
    }
    request_.set_value(wholeRequest(received) ? std::optional<QByteArray>(received) : std::nullopt);
    const QByteArray answer = answer_.get_future().get();
    for (qsizetype sent = 0; connection >= 0 && sent < answer.size();) {
        // MSG_NOSIGNAL makes a peer that already closed return an error instead of raising SIGPIPE
        // in the test process. Partial sends continue from where they stopped.
        const ssize_t count = send(connection, answer.constData() + sent, static_cast<size_t>(answer.size() - sent), MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += count;
    }
    if (connection >= 0)
        close(connection);
}
