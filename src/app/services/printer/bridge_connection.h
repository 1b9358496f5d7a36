#pragma once
// One client of the print bridge: its socket, its HTTP session and its time limits. It reads only while
// no request is being handled (the socket's read buffer is small, so a client that sends more waits
// on TCP), hands each request to the router as a chain of awaited steps and writes the answer back.
//
// Time limits: a request must arrive whole within `requestTime` of its first byte (else 408 and
// close); a connection waiting for its next request is closed after `idleTime`; after an answer given
// before the client finished sending, the connection lingers while the client still sends (up to
// `lingerTime` and `lingerBytes`), dropping what comes, so that the client reads the answer before the
// connection goes; a client that keeps pouring bytes in is cut off once the byte allowance is spent.

#include "services/printer/bridge_http_session.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>

class QTcpSocket;

struct BridgeLimits {
    std::chrono::milliseconds requestTime{10'000};
    std::chrono::milliseconds idleTime{5'000};
    std::chrono::milliseconds lingerTime{1'000};
    qint64 lingerBytes = 4 * 1024 * 1024;
    int maxConnections = 32;
};

class BridgeConnection : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`.
    BridgeConnection(QTcpSocket* socket, std::shared_ptr<const BridgeRouter> router, BridgeLimits limits,
                     QObject* parent);
    ~BridgeConnection() override;

    // Waiting for a next request with nothing received, or only lingering before it closes: a
    // connection the bridge may close first when too many are open.
    bool reclaimable() const;
    qint64 quietForMs() const { return lastActivity_.elapsed(); }
    void close();

signals:
    void closed();

private:
    enum class Wait { None, Idle, Request, Linger };

    void pump();
    void readInto(qint64 maximum);
    void sendOutput();
    void deliver(const BridgeResponse& response);
    void armDeadline();
    void deadlinePassed();
    void finish();

    static QCoro::Task<void> respond(QPointer<BridgeConnection> connection, std::shared_ptr<const BridgeRouter> router,
                                     BridgeHttpSession::ReadyRequest request);

    QTcpSocket* socket_;
    std::shared_ptr<const BridgeRouter> router_;
    BridgeLimits limits_;
    BridgeHttpSession session_;
    QTimer deadline_;
    Wait waiting_ = Wait::None;
    QElapsedTimer lastActivity_;
    QElapsedTimer lingerSince_;
    qint64 lingerDropped_ = 0;
    QByteArray readBuffer_;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    bool finished_ = false;
};
