#pragma once
// The local print bridge: a small HTTP server on 127.0.0.1:17890 that lets the back office's web
// pages, open in a browser on this machine, list the till's printers and print the ESC/POS tickets
// they build themselves (routes and answers: BridgeRouter). It runs on the application's event loop;
// a request waits only on the printer front, never blocks the window.
//
// The till starts its one bridge at start-up; when the port is taken (another till, another program)
// the till goes on without it. The server lives until the process ends. BRINDOVEL_BRIDGE_PORT moves
// it to another port (0: any free one), for tests only.
//
// Floods of connections: at most `maxConnections` are open; a new one makes room by closing another
// (BridgeConnection::Standing says which), never one whose request is being handled, so clients that
// send slowly or hold bodies cannot keep a page's print out. What unfinished bodies hold together is
// capped, and what they held goes back to the system once they are gone.

#include "services/printer/bridge_connection.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class BridgePrinters;
class QTcpServer;
class QTimer;

class WebPrintBridge : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kPort = 17890;
    static constexpr const char* kPortVariable = "BRINDOVEL_BRIDGE_PORT";

    struct Options {
        quint16 port = kPort;
        QStringList webOrigins;
        std::shared_ptr<BridgePrinters> printers;
        BridgeLimits limits;
    };

    // The till's bridge: the back-office web origins of the deployment settings, the till's printer
    // front, port 17890 unless BRINDOVEL_BRIDGE_PORT says otherwise. Lives as long as the application.
    static WebPrintBridge& instance();

    explicit WebPrintBridge(Options options, QObject* parent = nullptr);
    ~WebPrintBridge() override;

    // Binds 127.0.0.1 and serves; nothing when already serving. False when the port cannot be had: the
    // bridge stays off and a later call may try again.
    bool start();
    bool isServing() const { return server_ != nullptr; }
    quint16 serverPort() const;
    int openConnections() const;

private:
    void acceptConnections();
    void startTurn();
    bool makeRoomForOneMore();
    void keepBodiesWithinBudget();
    void scheduleMemoryRelease();
    void releaseFloodMemory();

    Options options_;
    std::shared_ptr<const BridgeRouter> router_;
    QTcpServer* server_ = nullptr;
    QList<QPointer<BridgeConnection>> connections_;
    int admittedThisTurn_ = 0;
    QTimer* releaseTimer_;
    bool floodSinceLastRelease_ = false;
};
