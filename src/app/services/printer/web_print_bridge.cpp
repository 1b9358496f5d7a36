#include "services/printer/web_print_bridge.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "services/printer/bridge_router.h"
#include "services/printer/desktop_bridge_printers.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// After a failed accept (out of file descriptors, for one) Qt stops accepting; the bridge tries again
// after this pause rather than stay deaf for the rest of the session.
constexpr int kAcceptRetryMs = 200;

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
      router_(std::make_shared<const BridgeRouter>(options_.webOrigins, options_.printers))
{
}

WebPrintBridge::~WebPrintBridge() = default;

bool WebPrintBridge::start()
{
    if (server_)
        return true;
    auto server = std::make_unique<QTcpServer>(this);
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
    while (server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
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
    }
}

// Closes the connection that has waited longest without sending a request, if any does.
bool WebPrintBridge::makeRoomForOneMore()
{
    BridgeConnection* quietest = nullptr;
    for (const QPointer<BridgeConnection>& connection : std::as_const(connections_)) {
        if (connection && connection->reclaimable()
            && (!quietest || connection->quietForMs() > quietest->quietForMs()))
            quietest = connection;
    }
    if (!quietest)
        return false;
    quietest->close();
    return true;
}
