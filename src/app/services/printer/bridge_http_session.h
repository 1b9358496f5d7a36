#pragma once
// One client connection's HTTP, without the socket: bytes in, requests out, answers back to bytes.
// It runs http-parser in strict mode and holds at most one request at a time: once a request is ready
// the session takes nothing more until it is answered, so a client cannot queue work or memory.
//
// The body cap holds while reading: an admitted print request that declares more than the cap is
// answered 413 before any of its body is read; one without a declared length (chunked) is counted as
// it arrives and answered 413 the moment it passes the cap, holding at most the cap in memory; its
// chunks are held to their framing (ChunkFramingCheck). Room for a body grows with what has arrived,
// not with what the request declares. Bodies that no route needs are never read: such a request is
// answered at once and the connection closed.
//
// The owner feeds received bytes with receive(), sends what takeOutput() gives, handles the request
// takeRequest() gives and passes its answer to answer(). Once closing(), the owner sends the output
// left and closes the connection; nothing received after that is read.

#include "services/printer/bridge_chunk_framing.h"
#include "services/printer/bridge_message.h"

#include <http_parser.h>

#include <QByteArray>

#include <memory>
#include <optional>

class BridgeRouter;

class BridgeHttpSession {
public:
    // Request line and headers together; browsers send a few hundred bytes.
    static constexpr std::uint32_t kMaxHeaderBytes = 16 * 1024;

    struct ReadyRequest {
        BridgeRequestHead head;
        QByteArray body; // read only when the route needs it
    };

    explicit BridgeHttpSession(std::shared_ptr<const BridgeRouter> router);
    BridgeHttpSession(const BridgeHttpSession&) = delete;
    BridgeHttpSession& operator=(const BridgeHttpSession&) = delete;

    // Takes received bytes; false (nothing taken) while a request is handled: the owner keeps them
    // until answer(). Bytes received once closing are dropped.
    bool receive(const char* data, qsizetype size);
    bool receive(const QByteArray& data) { return receive(data.constData(), data.size()); }

    // The request to handle, once; nothing while none is ready.
    std::optional<ReadyRequest> takeRequest();
    // The answer to the request handed out; reading goes on with the bytes already received, which
    // may make the next request ready at once.
    void answer(const BridgeResponse& response);
    // The client took too long to send its request: 408, then the connection closes.
    void timeOut();

    QByteArray takeOutput();

    // The first bytes of a request have come and the request is not complete yet.
    bool midRequest() const { return requestStarted_ && !handling_; }
    // Mid-request, past the head: the body is arriving.
    bool readingBody() const { return midRequest() && headersDone_; }
    // What the unfinished request's body holds in memory.
    qsizetype bodyBytesHeld() const { return body_.capacity(); }
    // A request was handed out and awaits its answer.
    bool handling() const { return handling_; }
    bool closing() const { return closing_; }
    // Closing before the client finished sending its request: it may still be sending.
    bool closingWithInputLeft() const { return closing_ && unreadInput_; }

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    void parsePending();
    bool framingHolds(const char* parsed, qsizetype size);
    void refuseUnreadable(const QString& reason);
    void commitHeader();
    void handOut(bool keepAlive);
    void startRequest();

    std::shared_ptr<const BridgeRouter> router_;
    http_parser parser_{};
    QByteArray pending_;          // received, not parsed yet (only while a request is handled)
    QByteArray output_;

    bool requestStarted_ = false;
    bool handling_ = false;
    bool closing_ = false;
    bool unreadInput_ = false;
    bool keepAlive_ = false;
    bool headersDone_ = false;
    bool readBody_ = false;
    bool bodyTooLarge_ = false;
    std::uint64_t bodyBytesSeen_ = 0;
    bool chunkedBodyStarts_ = false;
    ChunkFramingCheck chunkFraming_;
    qsizetype framingSkip_ = 0;   // bytes the parser reads again after a pause, checked already

    QByteArray url_;
    QByteArray headerName_;
    QByteArray headerValue_;
    bool headerValueStarted_ = false;
    bool valueTooLong_ = false;
    int originCount_ = 0;
    BridgeRequestHead head_;
    QByteArray body_;
    std::optional<ReadyRequest> ready_;
};
