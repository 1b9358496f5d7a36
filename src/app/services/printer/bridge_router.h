#pragma once
// The print bridge's answers: which web origins may use it, which route a request takes, and what
// each route answers, from the status check to a print on the printer a page names.
//
// Only the back office's own web origins (the deployment setting) are admitted: they receive the CORS
// and private-network headers; every other page is refused by its browser. "/status" answers anyone,
// so that a page can tell whether a till is there at all.

#include "services/printer/bridge_message.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <cstdint>
#include <memory>

class BridgePrinters;

class BridgeRouter {
public:
    // The largest print request body; a body of exactly this size is accepted.
    static constexpr std::uint64_t kMaxBodyBytes = 1'048'576;

    BridgeRouter(QStringList webOrigins, std::shared_ptr<BridgePrinters> printers);

    bool isAllowedOrigin(const std::optional<QByteArray>& origin) const;

    // What the body of a request is for, known as soon as its headers are in. Only an admitted print
    // request reads its body; one that declares more than the cap is refused before any of it is read.
    enum class BodyUse { Ignore, Read, TooLarge };
    BodyUse bodyUse(const BridgeRequestHead& head) const;

    // 413 "Ticket trop volumineux", with the CORS headers the request's origin earns.
    BridgeResponse tooLarge(const BridgeRequestHead& head) const;
    // The answer to a whole request. Never throws: any failure becomes a 500 answer.
    QCoro::Task<BridgeResponse> handle(BridgeRequestHead head, QByteArray body) const;

    // A failure answer without CORS headers, for requests the bridge could not even read.
    static BridgeResponse failure(int status, const QString& message);

private:
    QCoro::Task<BridgeResponse> route(BridgeRequestHead head, QByteArray body) const;
    QCoro::Task<BridgeResponse> listPrinters() const;
    QCoro::Task<BridgeResponse> print(QByteArray body) const;
    void addCorsHeaders(const BridgeRequestHead& head, BridgeResponse& response) const;

    QStringList webOrigins_;
    std::shared_ptr<BridgePrinters> printers_;
};
