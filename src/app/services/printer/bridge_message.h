#pragma once
// The two halves of one exchange on the print bridge: what the bridge keeps of a request's head, and
// the answer it sends back. A request's head is all the routing needs; the body is read only for the
// print route.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <utility>

struct BridgeRequestHead {
    QByteArray method;                  // as sent, e.g. "GET"
    QByteArray path;                    // the request target's path, undecoded; empty when it has none
    std::optional<QByteArray> origin;   // the "Origin" header; absent when missing or sent twice
    std::optional<std::uint64_t> declaredLength; // "Content-Length", when declared
    bool chunked = false;               // the body comes as chunks of unknown total length
    bool expectsContinue = false;       // "Expect: 100-continue"

    bool hasBody() const { return chunked || declaredLength.value_or(0) > 0; }
};

struct BridgeResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers; // extra headers (CORS); framing headers are added when sent
    QByteArray jsonBody;                              // empty: the answer has no body

    // The answer as bytes on the wire. `keepAlive` decides the "Connection" header.
    QByteArray serialize(bool keepAlive) const;
};

// "HTTP/1.1 100 Continue": lets a client that waits before sending its body go on.
inline const QByteArray kBridgeContinue = QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n");
