#include "services/printer/bridge_http_session.h"

#include "platform/console.h"
#include "services/printer/bridge_router.h"

#include <cstring>
#include <utility>

namespace {

// Only two headers matter to the bridge; the values kept are bounded, the others are only counted by
// the parser's header limit.
constexpr qsizetype kMaxHeaderNameBytes = 64;
constexpr qsizetype kMaxKeptValueBytes = 4096;
constexpr qsizetype kMaxUrlBytes = 8192;
constexpr qsizetype kSmallBodyBytes = 64 * 1024;

BridgeHttpSession& sessionOf(http_parser* parser)
{
    return *static_cast<BridgeHttpSession*>(parser->data);
}

QByteArray pathOf(const QByteArray& url, bool isConnect)
{
    http_parser_url parts;
    http_parser_url_init(&parts);
    if (http_parser_parse_url(url.constData(), static_cast<size_t>(url.size()), isConnect ? 1 : 0, &parts) != 0
        || !(parts.field_set & (1 << UF_PATH)))
        return {};
    return url.mid(parts.field_data[UF_PATH].off, parts.field_data[UF_PATH].len);
}

} // namespace

BridgeHttpSession::BridgeHttpSession(std::shared_ptr<const BridgeRouter> router) : router_(std::move(router))
{
    // The limit is global to the library; the bridge is its only user in the till.
    static const bool headerLimitSet = [] {
        http_parser_set_max_header_size(kMaxHeaderBytes);
        return true;
    }();
    (void)headerLimitSet;
    http_parser_init(&parser_, HTTP_REQUEST);
    parser_.data = this;
}

bool BridgeHttpSession::receive(const char* data, qsizetype size)
{
    if (handling_)
        return false;
    if (closing_ || size <= 0)
        return true;
    pending_.append(data, size);
    parsePending();
    return true;
}

void BridgeHttpSession::parsePending()
{
    static const http_parser_settings settings = [] {
        http_parser_settings s;
        http_parser_settings_init(&s);
        s.on_message_begin = &BridgeHttpSession::onMessageBegin;
        s.on_url = &BridgeHttpSession::onUrl;
        s.on_header_field = &BridgeHttpSession::onHeaderField;
        s.on_header_value = &BridgeHttpSession::onHeaderValue;
        s.on_headers_complete = &BridgeHttpSession::onHeadersComplete;
        s.on_body = &BridgeHttpSession::onBody;
        s.on_message_complete = &BridgeHttpSession::onMessageComplete;
        return s;
    }();

    qsizetype offset = 0;
    while (!handling_ && !closing_ && offset < pending_.size()) {
        const char* start = pending_.constData() + offset;
        const size_t parsed = http_parser_execute(&parser_, &settings, start, static_cast<size_t>(pending_.size() - offset));
        offset += static_cast<qsizetype>(parsed);
        if (!framingHolds(start, static_cast<qsizetype>(parsed))) {
            refuseUnreadable(QStringLiteral("découpage en morceaux invalide"));
            break;
        }
        const http_errno error = HTTP_PARSER_ERRNO(&parser_);
        if (error == HPE_PAUSED) {
            if (std::exchange(chunkedBodyStarts_, false)) {
                // Paused on the head's last line feed, which the parser reads again as it goes on.
                chunkFraming_.start();
                framingSkip_ = 1;
                http_parser_pause(&parser_, 0);
            }
            continue; // a request is ready, or the session is closing, or the body starts
        }
        if (error != HPE_OK) {
            if (bodyTooLarge_) {
                output_ += router_->tooLarge(head_).serialize(false);
                closing_ = true;
                unreadInput_ = true;
            } else {
                refuseUnreadable(QString::fromLatin1(http_errno_name(error)));
            }
        } else if (parsed == 0) {
            break; // cannot happen without an error; never spin
        }
    }
    if (handling_ || closing_)
        chunkFraming_.stop();
    if (closing_)
        pending_.clear();
    else
        pending_.remove(0, offset);
}

// Checks the bytes the parser just read against the chunked framing, when a chunked body is being read.
bool BridgeHttpSession::framingHolds(const char* parsed, qsizetype size)
{
    if (!chunkFraming_.checking())
        return true;
    const qsizetype skipped = qMin(std::exchange(framingSkip_, 0), size);
    return chunkFraming_.accept(parsed + skipped, size - skipped);
}

// 400 and close. A request the parser already handed out over the same bytes is withdrawn.
void BridgeHttpSession::refuseUnreadable(const QString& reason)
{
    console::line(QStringLiteral("🛑 [BRIDGE] requête illisible | %1").arg(reason));
    ready_.reset();
    handling_ = false;
    output_ += BridgeRouter::failure(400, QStringLiteral("Requête invalide")).serialize(false);
    closing_ = true;
    unreadInput_ = true;
}

std::optional<BridgeHttpSession::ReadyRequest> BridgeHttpSession::takeRequest()
{
    return std::exchange(ready_, std::nullopt);
}

void BridgeHttpSession::answer(const BridgeResponse& response)
{
    if (!handling_)
        return;
    handling_ = false;
    ready_.reset();
    output_ += response.serialize(keepAlive_);
    if (!keepAlive_) {
        closing_ = true;
        pending_.clear();
        return;
    }
    http_parser_pause(&parser_, 0);
    parsePending();
}

void BridgeHttpSession::timeOut()
{
    if (closing_ || handling_)
        return;
    if (requestStarted_) {
        output_ += BridgeRouter::failure(408, QStringLiteral("Requête trop lente")).serialize(false);
        unreadInput_ = true;
    }
    closing_ = true;
    pending_.clear();
}

QByteArray BridgeHttpSession::takeOutput()
{
    return std::exchange(output_, QByteArray());
}

void BridgeHttpSession::startRequest()
{
    requestStarted_ = true;
    headersDone_ = false;
    readBody_ = false;
    bodyTooLarge_ = false;
    bodyBytesSeen_ = 0;
    url_.clear();
    headerName_.clear();
    headerValue_.clear();
    headerValueStarted_ = false;
    originCount_ = 0;
    head_ = {};
    body_.clear();
}

void BridgeHttpSession::commitHeader()
{
    if (!headerValueStarted_)
        return;
    const QByteArray value = headerValue_.trimmed();
    if (headerName_.compare("origin", Qt::CaseInsensitive) == 0) {
        // A second "Origin" makes the request's origin unknown rather than the first or last one.
        head_.origin = (++originCount_ == 1 && !valueTooLong_) ? std::optional(value) : std::nullopt;
    } else if (headerName_.compare("expect", Qt::CaseInsensitive) == 0) {
        head_.expectsContinue = value.compare("100-continue", Qt::CaseInsensitive) == 0;
    }
    headerName_.clear();
    headerValue_.clear();
    headerValueStarted_ = false;
    valueTooLong_ = false;
}

void BridgeHttpSession::handOut(bool keepAlive)
{
    ready_ = ReadyRequest{std::move(head_), readBody_ ? std::exchange(body_, QByteArray()) : QByteArray()};
    head_ = {};
    keepAlive_ = keepAlive;
    handling_ = true;
    requestStarted_ = false;
    headersDone_ = false;
    http_parser_pause(&parser_, 1);
}

int BridgeHttpSession::onMessageBegin(http_parser* parser)
{
    sessionOf(parser).startRequest();
    return 0;
}

int BridgeHttpSession::onUrl(http_parser* parser, const char* at, size_t length)
{
    BridgeHttpSession& session = sessionOf(parser);
    if (session.url_.size() + static_cast<qsizetype>(length) > kMaxUrlBytes)
        return 1;
    session.url_.append(at, static_cast<qsizetype>(length));
    return 0;
}

int BridgeHttpSession::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    BridgeHttpSession& session = sessionOf(parser);
    session.commitHeader();
    // The system's http-parser, built without its strict checks, lets a space into a header name:
    // "Content-Length : 5" would set the length.
    if (std::memchr(at, ' ', length) != nullptr)
        return 1;
    if (session.headerName_.size() + static_cast<qsizetype>(length) > kMaxHeaderNameBytes)
        session.headerName_ = QByteArrayLiteral("-"); // too long to be a header the bridge reads
    else
        session.headerName_.append(at, static_cast<qsizetype>(length));
    return 0;
}

int BridgeHttpSession::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    BridgeHttpSession& session = sessionOf(parser);
    session.headerValueStarted_ = true;
    const bool kept = session.headerName_.compare("origin", Qt::CaseInsensitive) == 0
                   || session.headerName_.compare("expect", Qt::CaseInsensitive) == 0;
    if (!kept || session.valueTooLong_)
        return 0;
    if (session.headerValue_.size() + static_cast<qsizetype>(length) > kMaxKeptValueBytes) {
        session.valueTooLong_ = true;
        session.headerValue_.clear();
    } else {
        session.headerValue_.append(at, static_cast<qsizetype>(length));
    }
    return 0;
}

int BridgeHttpSession::onHeadersComplete(http_parser* parser)
{
    BridgeHttpSession& session = sessionOf(parser);
    session.commitHeader();
    session.headersDone_ = true;
    BridgeRequestHead& head = session.head_;
    const auto method = static_cast<http_method>(parser->method);
    head.method = http_method_str(method);
    head.path = pathOf(session.url_, method == HTTP_CONNECT);
    session.url_.clear();
    head.chunked = (parser->flags & F_CHUNKED) != 0;
    if ((parser->flags & F_CONTENTLENGTH) && !head.chunked)
        head.declaredLength = parser->content_length;

    switch (session.router_->bodyUse(head)) {
    case BridgeRouter::BodyUse::TooLarge:
        session.output_ += session.router_->tooLarge(head).serialize(false);
        session.closing_ = true;
        session.unreadInput_ = true;
        http_parser_pause(parser, 1);
        return 0;
    case BridgeRouter::BodyUse::Read:
        session.readBody_ = true;
        if (head.expectsContinue && head.hasBody())
            session.output_ += kBridgeContinue;
        if (head.chunked) {
            session.chunkedBodyStarts_ = true;
            http_parser_pause(parser, 1);
        }
        return 0;
    case BridgeRouter::BodyUse::Ignore:
        // No route reads this body: answer now and close rather than wait for bytes nobody needs.
        if (head.hasBody()) {
            session.unreadInput_ = true;
            session.handOut(false);
        }
        return 0;
    }
    return 0;
}

int BridgeHttpSession::onBody(http_parser* parser, const char* at, size_t length)
{
    BridgeHttpSession& session = sessionOf(parser);
    if (!session.readBody_)
        return 0;
    session.bodyBytesSeen_ += length;
    if (session.bodyBytesSeen_ > BridgeRouter::kMaxBodyBytes) {
        session.bodyTooLarge_ = true;
        return 1;
    }
    const auto needed = static_cast<qsizetype>(session.bodyBytesSeen_);
    if (needed > session.body_.capacity()) {
        // Room grows with what has arrived, never ahead of it: a declared length is only a promise, and
        // what unfinished bodies hold counts against the bridge's budget. Doubling up to the declared
        // length (or the cap) keeps the copies few.
        const auto limit = static_cast<qsizetype>(session.head_.declaredLength.value_or(BridgeRouter::kMaxBodyBytes));
        session.body_.reserve(qMin(limit, qMax(needed, qMax(kSmallBodyBytes, 2 * session.body_.capacity()))));
    }
    session.body_.append(at, static_cast<qsizetype>(length));
    return 0;
}

int BridgeHttpSession::onMessageComplete(http_parser* parser)
{
    sessionOf(parser).handOut(http_should_keep_alive(parser) != 0 && !parser->upgrade);
    return 0;
}
