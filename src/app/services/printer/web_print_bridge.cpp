#include "services/printer/web_print_bridge.h"

#include "platform/console.h"
#include "platform/freed_memory.h"
#include "platform/platform.h"
#include "services/printer/bridge_router.h"
#include "services/printer/desktop_bridge_printers.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// After a failed accept (out of file descriptors, for one) Qt stops accepting; the bridge tries again
// after this pause rather than stay deaf for the rest of the session.
constexpr int kAcceptRetryMs = 200;

// New connections let in per turn of the event loop; the others wait in the server's queue for the
// next turn. Clients that reconnect as fast as they are cut off would otherwise keep the bridge in one
// run of accepts, serving no one and deleting nothing; and between turns the bridge reads what the
// new ones sent, so a page's request, sent whole at once, is handled before newcomers could push it out.
constexpr int kAdmittedPerTurn = 8;

// Connections the system queues before the bridge takes them. Past it a client's connection attempt is
// dropped and tried again a second later; room for a few hundred keeps a page's print from waiting
// that second behind clients that reconnect as fast as they are cut off.
constexpr int kListenBacklog = 1024;

// While a flood lasts, what it freed goes back to the system this often, and once more after.
constexpr int kFloodMemoryReleaseMs = 1000;

quint16 portFromEnvironment()
{
    const QString value = qEnvironmentVariable(WebPrintBridge::kPortVariable).trimmed();
    if (value.isEmpty())
        return WebPrintBridge::kPort;
    bool ok = false;
    const uint port = value.toUInt(&ok);
    if (!ok || port > 65535) {
        console::line(QStringLiteral("⚠️ [BRIDGE] %1 ignoré : %2").arg(QString::fromLatin1(WebPrintBridge::kPortVariable), value));
        return WebPrintBridge::kPort;
    }
    return static_cast<quint16>(port);
}

} // namespace

WebPrintBridge& WebPrintBridge::instance()
{
    static QPointer<WebPrintBridge> shared;
    if (!shared) {
        Options options;
        options.port = portFromEnvironment();
        options.webOrigins = platform::deployment().webOrigins;
        options.printers = std::make_shared<DesktopBridgePrinters>();
        shared = new WebPrintBridge(std::move(options), QCoreApplication::instance());
    }
    return *shared;
}

WebPrintBridge::WebPrintBridge(Options options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      router_(std::make_shared<const BridgeRouter>(options_.webOrigins, options_.printers)),
      releaseTimer_(new QTimer(this))
{
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(kFloodMemoryReleaseMs);
    connect(releaseTimer_, &QTimer::timeout, this, &WebPrintBridge::releaseFloodMemory);
}

WebPrintBridge::~WebPrintBridge() = default;

bool WebPrintBridge::start()
{
    if (server_)
        return true;
    auto server = std::make_unique<QTcpServer>(this);
    server->setListenBacklogSize(kListenBacklog);
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), options_.port)) {
        console::line(QStringLiteral("⚠️ [BRIDGE] pont d'impression non démarré sur 127.0.0.1:%1 : %2")
                          .arg(options_.port)
                          .arg(server->errorString()));
        return false;
    }
    connect(server.get(), &QTcpServer::newConnection, this, &WebPrintBridge::acceptConnections);
    connect(server.get(), &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        console::line(QStringLiteral("⚠️ [BRIDGE] connexion non acceptée : %1").arg(server_->errorString()));
        QTimer::singleShot(kAcceptRetryMs, server_, [server = server_] { server->resumeAccepting(); });
    });
    server_ = server.release();
    console::line(QStringLiteral("🖨️ [BRIDGE] à l'écoute sur 127.0.0.1:%1").arg(server_->serverPort()));
    return true;
}

quint16 WebPrintBridge::serverPort() const
{
    return server_ ? server_->serverPort() : 0;
}

int WebPrintBridge::openConnections() const
{
    return static_cast<int>(std::count_if(connections_.cbegin(), connections_.cend(),
                                          [](const QPointer<BridgeConnection>& c) { return !c.isNull(); }));
}

void WebPrintBridge::acceptConnections()
{
    while (server_->hasPendingConnections() && admittedThisTurn_ < kAdmittedPerTurn) {
        if (admittedThisTurn_++ == 0)
            QTimer::singleShot(0, this, &WebPrintBridge::startTurn);
        QTcpSocket* socket = server_->nextPendingConnection();
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater(); // the client left while it waited for its turn
            continue;
        }
        connections_.removeAll(nullptr);
        if (connections_.size() >= options_.limits.maxConnections && !makeRoomForOneMore()) {
            console::line(QStringLiteral("🛑 [BRIDGE] %1 connexions déjà ouvertes, connexion refusée")
                              .arg(connections_.size()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto* connection = new BridgeConnection(socket, router_, options_.limits, this);
        connections_.append(connection);
        connect(connection, &BridgeConnection::closed, this,
                [this, gone = QPointer<BridgeConnection>(connection)] { connections_.removeAll(gone); });
        connect(connection, &BridgeConnection::bodyGrew, this, &WebPrintBridge::keepBodiesWithinBudget);
    }
}

void WebPrintBridge::startTurn()
{
    admittedThisTurn_ = 0;
    if (server_->hasPendingConnections())
        acceptConnections();
}

// Closes one connection to let a new one in: the one that stands first in the order of
// BridgeConnection::Standing, and of those the one that has stood so longest. A client that holds
// connections by sending slowly only makes room for others; a request being handled is never cut.
bool WebPrintBridge::makeRoomForOneMore()
{
    BridgeConnection* first = nullptr;
    for (const QPointer<BridgeConnection>& connection : std::as_const(connections_)) {
        if (!connection || connection->standing() == BridgeConnection::Standing::Busy)
            continue;
        if (!first || connection->standing() < first->standing()
            || (connection->standing() == first->standing() && connection->standingForMs() > first->standingForMs()))
            first = connection;
    }
    if (!first)
        return false;
    first->close();
    scheduleMemoryRelease();
    return true;
}

// Closes the connections whose requests started first until what unfinished bodies hold fits the
// budget again. A print from a page arrives whole at once, so the bodies that go are those that
// trickle in.
void WebPrintBridge::keepBodiesWithinBudget()
{
    qint64 held = 0;
    for (const QPointer<BridgeConnection>& connection : std::as_const(connections_)) {
        if (connection)
            held += connection->bodyBytesHeld();
    }
    if (held > qint64(BridgeRouter::kMaxBodyBytes))
        scheduleMemoryRelease(); // more than a page's largest ticket at once: a flood of bodies
    while (held > options_.limits.unfinishedBodyBytes) {
        BridgeConnection* oldest = nullptr;
        for (const QPointer<BridgeConnection>& connection : std::as_const(connections_)) {
            if (connection && connection->bodyBytesHeld() > 0
                && connection->standing() == BridgeConnection::Standing::Unfinished
                && (!oldest || connection->standingForMs() > oldest->standingForMs()))
                oldest = connection;
        }
        if (!oldest)
            return;
        console::line(QStringLiteral("🛑 [BRIDGE] corps en attente au-delà de %1 octets, la plus ancienne requête est coupée")
                          .arg(options_.limits.unfinishedBodyBytes));
        held -= oldest->bodyBytesHeld();
        oldest->close();
    }
}

// A flood leaves freed blocks behind: bodies, and the sockets and sessions of connections cut off by
// the thousand. Large runs of them would stay resident between smaller blocks still in use, so while a
// flood lasts they go back to the system each second, and once more after it: connections closed just
// before a release are deleted, bodies and all, on a later turn of the event loop.
void WebPrintBridge::scheduleMemoryRelease()
{
    floodSinceLastRelease_ = true;
    if (!releaseTimer_->isActive())
        releaseTimer_->start();
}

void WebPrintBridge::releaseFloodMemory()
{
    platform::releaseFreedMemory();
    const bool bodiesHeld = std::any_of(connections_.cbegin(), connections_.cend(), [](const QPointer<BridgeConnection>& c) {
        return c && c->bodyBytesHeld() > 0;
    });
    if (std::exchange(floodSinceLastRelease_, bodiesHeld) || bodiesHeld)
        releaseTimer_->start();
}
