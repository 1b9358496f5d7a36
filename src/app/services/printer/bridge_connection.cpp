#include "services/printer/bridge_connection.h"

#include "platform/console.h"
#include "services/printer/bridge_router.h"

#include <QTcpSocket>

#include <exception>
#include <utility>

namespace {

// What Qt buffers for one client, and what one read hands to the parser.
constexpr qint64 kReadChunk = 64 * 1024;
// Answers the client has not read yet; past this, its next requests wait until it reads.
constexpr qint64 kMaxUnreadAnswers = 64 * 1024;
// A lingering client that sends nothing for this long has stopped: the connection can go without
// cutting off the answer it is reading.
constexpr qint64 kLingerQuietMs = 100;

} // namespace

BridgeConnection::BridgeConnection(QTcpSocket* socket, std::shared_ptr<const BridgeRouter> router,
                                   BridgeLimits limits, QObject* parent)
    : QObject(parent), socket_(socket), router_(std::move(router)), limits_(limits), session_(router_)
{
    socket_->setParent(this);
    socket_->setReadBufferSize(kReadChunk);
    // Answers are small and written whole; waiting to coalesce them only adds latency.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    lastActivity_.start();

    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, &BridgeConnection::deadlinePassed);
    connect(socket_, &QTcpSocket::readyRead, this, &BridgeConnection::pump);
    connect(socket_, &QTcpSocket::bytesWritten, this, &BridgeConnection::pump);
    connect(socket_, &QTcpSocket::disconnected, this, &BridgeConnection::finish);
    connect(socket_, &QTcpSocket::errorOccurred, this, &BridgeConnection::finish);
    pump();
}

BridgeConnection::~BridgeConnection() = default;

BridgeConnection::Standing BridgeConnection::standing() const
{
    switch (waiting_) {
    case Wait::Linger:
        return Standing::Waiting;
    case Wait::Idle:
        return receivedAny_ ? Standing::Waiting : Standing::Fresh;
    case Wait::Head:
    case Wait::Body:
        return Standing::Unfinished;
    case Wait::None:
        break;
    }
    return Standing::Busy;
}

qint64 BridgeConnection::standingForMs() const
{
    return standing() == Standing::Unfinished ? requestSince_.elapsed() : lastActivity_.elapsed();
}

void BridgeConnection::close()
{
    socket_->abort();
    finish();
}

// Moves the exchange forward as far as it can without waiting: reads while no request is handled,
// starts handling a ready request, writes what the session produced. Re-entered when an answer comes
// back synchronously; the loop then goes on instead of nesting.
void BridgeConnection::pump()
{
    if (finished_)
        return;
    if (pumping_) {
        pumpAgain_ = true;
        return;
    }
    pumping_ = true;
    do {
        pumpAgain_ = false;
        if (session_.closing())
            break;
        if (std::optional<BridgeHttpSession::ReadyRequest> request = session_.takeRequest()) {
            sendOutput();
            respond(QPointer<BridgeConnection>(this), router_, std::move(*request));
        } else if (!session_.handling() && socket_->bytesAvailable() > 0
                   && socket_->bytesToWrite() < kMaxUnreadAnswers) {
            readInto(kReadChunk);
            pumpAgain_ = true;
        }
    } while (pumpAgain_ && !finished_);
    pumping_ = false;
    if (finished_)
        return;
    sendOutput();
    armDeadline();
}

void BridgeConnection::readInto(qint64 maximum)
{
    // One buffer for every connection: the session copies what it keeps before the next read.
    thread_local QByteArray buffer(kReadChunk, Qt::Uninitialized);
    const qint64 size = socket_->read(buffer.data(), qMin(maximum, kReadChunk));
    if (size <= 0)
        return;
    lastActivity_.restart();
    receivedAny_ = true;
    const qsizetype heldBefore = session_.bodyBytesHeld();
    session_.receive(buffer.constData(), size);
    if (session_.bodyBytesHeld() > heldBefore)
        emit bodyGrew();
}

void BridgeConnection::sendOutput()
{
    const QByteArray output = session_.takeOutput();
    if (!output.isEmpty()) {
        socket_->write(output);
        socket_->flush();
    }
}

void BridgeConnection::deliver(const BridgeResponse& response)
{
    session_.answer(response);
    lastActivity_.restart();
    waiting_ = Wait::None; // the next wait starts now, whatever it is
    pump();
}

void BridgeConnection::armDeadline()
{
    if (session_.closing()) {
        if (!session_.closingWithInputLeft()) {
            // The request was read whole: close as soon as the answer is out.
            closeAfterOutput();
            return;
        }
        if (waiting_ != Wait::Linger) {
            waiting_ = Wait::Linger;
            lingerSince_.start();
            lingerDropped_ = 0;
        }
        lingerDropped_ += socket_->skip(socket_->bytesAvailable());
        if (lingerDropped_ > limits_.lingerBytes) {
            close();
            return;
        }
        const qint64 left = qint64(limits_.lingerTime.count()) - lingerSince_.elapsed();
        deadline_.start(int(qBound(qint64(0), left, kLingerQuietMs)));
        return;
    }
    const Wait next = session_.handling()      ? Wait::None
                    : session_.readingBody() ? Wait::Body
                    : session_.midRequest()  ? Wait::Head
                                             : Wait::Idle;
    if (next == waiting_)
        return; // a request's time counts from its first byte, not from its last
    const Wait previous = std::exchange(waiting_, next);
    switch (next) {
    case Wait::None:
    case Wait::Linger:
        deadline_.stop();
        break;
    case Wait::Head:
        requestSince_.start();
        deadline_.start(limits_.headTime);
        break;
    case Wait::Body:
        if (previous != Wait::Head)
            requestSince_.start(); // the head came whole in one read
        deadline_.start(int(qMax(qint64(0), qint64(limits_.requestTime.count()) - requestSince_.elapsed())));
        break;
    case Wait::Idle:
        deadline_.start(limits_.idleTime);
        break;
    }
}

void BridgeConnection::deadlinePassed()
{
    switch (waiting_) {
    case Wait::Head:
    case Wait::Body:
        console::line(QStringLiteral("🛑 [BRIDGE] requête trop lente, connexion fermée"));
        session_.timeOut();
        pump();
        break;
    case Wait::Idle:
        closeAfterOutput();
        break;
    case Wait::Linger:
        close();
        break;
    case Wait::None:
        break;
    }
}

void BridgeConnection::closeAfterOutput()
{
    waiting_ = Wait::None;
    deadline_.stop();
    socket_->disconnectFromHost();
    if (socket_->state() == QAbstractSocket::UnconnectedState)
        finish(); // a socket the client had closed already says nothing more
}

void BridgeConnection::finish()
{
    if (finished_)
        return;
    finished_ = true;
    deadline_.stop();
    emit closed();
    deleteLater();
}

QCoro::Task<void> BridgeConnection::respond(QPointer<BridgeConnection> connection,
                                            std::shared_ptr<const BridgeRouter> router,
                                            BridgeHttpSession::ReadyRequest request)
{
    BridgeResponse response;
    try {
        response = co_await router->handle(std::move(request.head), std::move(request.body));
    } catch (const std::exception& error) {
        response = BridgeRouter::failure(500, QStringLiteral("Erreur du pont : ") + QString::fromUtf8(error.what()));
    }
    if (!connection)
        co_return; // the client left while its request was handled
    try {
        connection->deliver(response);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ [BRIDGE] réponse non envoyée : %1").arg(QString::fromUtf8(error.what())));
        if (connection)
            connection->close();
    }
}
