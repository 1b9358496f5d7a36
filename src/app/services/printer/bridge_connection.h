#pragma once
// One client of the print bridge: its socket, its HTTP session and its time limits. It reads only while
// no request is being handled (the socket's read buffer is small, so a client that sends more waits
// on TCP), hands each request to the router as a chain of awaited steps and writes the answer back.
//
// Time limits: a request's line and headers must arrive within `headTime` of its first byte and the
// whole request within `requestTime` (else 408 and close); a connection waiting for its next request is
// closed after `idleTime`; after an answer given before the client finished sending, the connection
// lingers while the client still sends (up to `lingerTime` and `lingerBytes`), dropping what comes, so
// that the client reads the answer before the connection goes; a client that keeps pouring bytes in is
// cut off once the byte allowance is spent.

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
    std::chrono::milliseconds headTime{2'000};
    std::chrono::milliseconds requestTime{10'000};
    std::chrono::milliseconds idleTime{5'000};
    std::chrono::milliseconds lingerTime{1'000};
    qint64 lingerBytes = 4 * 1024 * 1024;
    int maxConnections = 32;
    // What the bodies of all unfinished requests together may hold (several of the largest body);
    // past it the oldest unfinished request goes.
    qint64 unfinishedBodyBytes = 8 * 1024 * 1024;
};

class BridgeConnection : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `socket`.
    BridgeConnection(QTcpSocket* socket, std::shared_ptr<const BridgeRouter> router, BridgeLimits limits,
                     QObject* parent);
    ~BridgeConnection() override;

    // Where the connection stands, in the order the bridge closes connections to make room for a new
    // one: first one that waits for its next request after an answer (or lingers before it closes), then
    // one whose request is still arriving, then one that has sent nothing yet since it was accepted (a
    // new client's request is usually on its way); never one whose request is being handled.
    enum class Standing { Waiting, Unfinished, Fresh, Busy };
    Standing standing() const;
    // How long it has stood so: quiet since its last exchange, since its request's first byte, or
    // since it was accepted.
    qint64 standingForMs() const;
    // What its unfinished request's body holds in memory.
    qsizetype bodyBytesHeld() const { return session_.bodyBytesHeld(); }
    void close();

signals:
    void closed();
    // The unfinished request's body took more memory.
    void bodyGrew();

private:
    enum class Wait { None, Idle, Head, Body, Linger };

    void pump();
    void readInto(qint64 maximum);
    void sendOutput();
    void deliver(const BridgeResponse& response);
    void armDeadline();
    void deadlinePassed();
    void closeAfterOutput();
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
    QElapsedTimer requestSince_;
    QElapsedTimer lingerSince_;
    bool receivedAny_ = false;
    qint64 lingerDropped_ = 0;
    bool pumping_ = false;
    bool pumpAgain_ = false;
    bool finished_ = false;
};
