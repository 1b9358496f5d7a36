// The local print bridge over real sockets on 127.0.0.1: routes, origins and CORS, the print request's
// failures, the body cap while reading, keep-alive, malformed requests, slow clients, the connection
// limit and the budget of unfinished bodies, prints that take time, a port already taken, and the
// till's own printer front behind it.

#include "services/printer/desktop_bridge_printers.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer/web_print_bridge.h"

#include "support/fake_bridge_printers.h"
#include "support/raw_http_client.h"
#include "support/test_platform.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

// The bridge in every test here is started with both origins, so the route table can check that
// each one gets its own echo in the CORS headers.
const QByteArray kBackOffice = "https://app.brindovel.test";
const QByteArray kOtherWebOrigin = "https://caisse.brindovel.test";

// Joins header name and value with one space; the empty-origin case writes the line "Origin: " out
// by hand so that nothing follows the space.
QByteArray origin(const QByteArray& value) { return "Origin: " + value; }

// Builds the print request the bridge expects: the printer name as text and the raw bytes as
// standard padded Base64 under "data", so tickets holding control or zero bytes survive the JSON;
// tests then compare printers->jobs against the bytes passed in, e.g. "morceaux" or "lent".
QByteArray printBody(const QByteArray& printer, const QByteArray& escpos)
{
    return QByteArray::fromStdString(json{{"printer", printer.toStdString()}, {"data", escpos.toBase64().toStdString()}}.dump());
}

// Frames one chunk as hexadecimal size, CRLF, data, CRLF; for 1,048,576 bytes the size line is
// "100000". No final zero-size chunk is added, so callers either append "0\r\n\r\n" themselves or
// leave the body open on purpose.
QByteArray chunked(const QByteArray& data) { return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n"; }

// The head ends at its blank line, so whatever a test sends next is chunk data only and the body
// stays unfinished until the test chooses to end it.
const QByteArray kChunkedPrintHead = "POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + kBackOffice
                                   + "\r\nTransfer-Encoding: chunked\r\n\r\n";

// Serves the bridge, which lives on this thread, for the given time; a plain sleep would stop it
// from accepting, reading or answering.
void runEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns as soon as done holds or once limit has passed, without failing either way, so callers
// check the condition again themselves, as allGone does.
void waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 2s)
{
    for (auto waited = 0ms; !done() && waited < limit; waited += 10ms)
        runEventLoopFor(10ms);
}

// A print request of "ABC" to POS-80, padded to an exact size with a field the bridge ignores.
QByteArray paddedPrint(qsizetype size)
{
    // The start is 41 bytes and the closing quote and brace take 2, so the pad is size - 43 bytes;
    // for the 1,048,576-byte cap that is 1,048,533 'x' bytes, and size must be at least 43.
    const QByteArray start = R"({"printer":"POS-80","data":"QUJD","pad":")";
    return start + QByteArray(size - start.size() - 2, 'x') + "\"}";
}

// Each test starts its own bridge through startBridge, so it can first set limits, a printer front
// or the fake's behaviour.
class WebPrintBridgeTest : public ::testing::Test {
protected:
    // Port 0 leaves the choice of a free port to the system, read back through serverPort; without
    // a front the shared fake is used so tests can inspect jobs. The ASSERT returns from this
    // helper only, so a test body keeps running after a failed start.
    void startBridge(BridgeLimits limits = {}, std::shared_ptr<BridgePrinters> front = nullptr)
    {
        WebPrintBridge::Options options;
        options.port = 0;
        options.webOrigins = {QString::fromUtf8(kBackOffice), QString::fromUtf8(kOtherWebOrigin)};
        options.printers = front ? front : printers;
        options.limits = limits;
        bridge = std::make_unique<WebPrintBridge>(options);
        ASSERT_TRUE(bridge->start());
    }
    quint16 port() const { return bridge->serverPort(); }
    // A missing reply is recorded as a failure and an empty HttpReply is returned, so the case
    // loops go on through their remaining cases instead of stopping at the first silent one.
    HttpReply ask(const QByteArray& request)
    {
        const std::optional<HttpReply> reply = RawHttpClient::exchange(port(), request);
        if (!reply) {
            ADD_FAILURE() << "no answer to " << request.left(200).toStdString();
            return {};
        }
        return *reply;
    }

    // Created with the fixture, before startBridge, so a test can set saved, widthMm, failure or
    // printTime and see the very object the bridge prints through.
    std::shared_ptr<FakeBridgePrinters> printers = std::make_shared<FakeBridgePrinters>();
    std::unique_ptr<WebPrintBridge> bridge;
};

// Allow-Origin must echo the request's own origin rather than a wildcard, which is why Vary:
// Origin is expected alongside it.
void expectCorsFor(const HttpReply& reply, const QByteArray& requestOrigin)
{
    EXPECT_EQ(reply.header("Access-Control-Allow-Origin"), requestOrigin);
    EXPECT_EQ(reply.header("Vary"), "Origin");
    EXPECT_EQ(reply.header("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
    EXPECT_EQ(reply.header("Access-Control-Allow-Headers"), "Content-Type");
    EXPECT_EQ(reply.header("Access-Control-Allow-Private-Network"), "true");
    EXPECT_EQ(reply.header("Access-Control-Max-Age"), "600");
}

// One request through a fresh connection with the full expected answer: status, exact JSON body
// and whether CORS headers name an origin.
struct RouteCase {
    const char* name;
    QByteArray request;
    int status;
    json body;                          // the whole expected JSON body; null: no body at all
    std::optional<QByteArray> corsFor;  // the origin echoed in CORS headers; nothing: no CORS header
};

TEST_F(WebPrintBridgeTest, RoutesOriginsAndCorsHeaders)
{
    // Set before start; printerList below expects exactly these values back from /printers.
    printers->saved = QStringLiteral("POS-58");
    printers->widthMm = 80;
    startBridge();
    const json status = {{"ok", true}, {"app", "brindovel-bridge"}, {"version", 1}};
    const json forbidden = {{"ok", false}, {"error", "Origine non autorisée"}};
    const json notFound = {{"ok", false}, {"error", "Route introuvable"}};
    const json printerList = {{"ok", true}, {"printers", {"POS-80", "POS-58"}}, {"saved", "POS-58"}, {"widthMm", 80}};

    const RouteCase cases[] = {
        {"preflight from the back office, private network asked",
         httpRequest("OPTIONS", "/print", {origin(kBackOffice), "Access-Control-Request-Method: POST",
                                           "Access-Control-Request-Private-Network: true"}),
         204, nullptr, kBackOffice},
        {"preflight from a back-office page the setting names", httpRequest("OPTIONS", "/anything", {origin(kOtherWebOrigin)}),
         204, nullptr, kOtherWebOrigin},
        {"preflight from an unknown site", httpRequest("OPTIONS", "/print", {origin("https://evil.example")}), 403,
         nullptr, std::nullopt},
        {"preflight from a local page on another port", httpRequest("OPTIONS", "/print", {origin("http://localhost:5173")}),
         204, nullptr, QByteArray("http://localhost:5173")},
        {"preflight from 127.0.0.1 without port", httpRequest("OPTIONS", "/print", {origin("http://127.0.0.1")}), 204,
         nullptr, QByteArray("http://127.0.0.1")},
        {"printers from a local page in HTTPS", httpRequest("GET", "/printers", {origin("https://127.0.0.1:8443")}), 200,
         printerList, QByteArray("https://127.0.0.1:8443")},
        {"printers from a site named like localhost", httpRequest("GET", "/printers", {origin("http://localhost.evil.example")}),
         403, forbidden, std::nullopt},
        {"printers from another loopback address", httpRequest("GET", "/printers", {origin("http://127.0.0.2")}), 403,
         forbidden, std::nullopt},
        {"printers from an opaque origin", httpRequest("GET", "/printers", {origin("null")}), 403, forbidden, std::nullopt},
        {"printers from an origin that does not parse", httpRequest("GET", "/printers", {origin("http://local host")}), 403,
         forbidden, std::nullopt},
        {"preflight without origin", httpRequest("OPTIONS", "/print"), 403, nullptr, std::nullopt},
        {"status without origin", httpRequest("GET", "/status"), 200, status, std::nullopt},
        {"status from an unknown site", httpRequest("GET", "/status", {origin("https://evil.example")}), 200, status,
         std::nullopt},
        {"status from the back office", httpRequest("GET", "/status", {origin(kBackOffice)}), 200, status, kBackOffice},
        {"status with a query", httpRequest("GET", "/status?since=now"), 200, status, std::nullopt},
        {"printers without origin", httpRequest("GET", "/printers"), 403, forbidden, std::nullopt},
        {"printers with an empty origin", httpRequest("GET", "/printers", {"Origin: "}), 403, forbidden, std::nullopt},
        {"printers with the origin sent twice",
         httpRequest("GET", "/printers", {origin(kBackOffice), origin(kBackOffice)}), 403, forbidden, std::nullopt},
        {"printers from an origin that only starts like the back office",
         httpRequest("GET", "/printers", {origin(kBackOffice + ".evil.example")}), 403, forbidden, std::nullopt},
        {"printers from the back office", httpRequest("GET", "/printers", {origin(kBackOffice)}), 200, printerList,
         kBackOffice},
        {"print from an unknown site", httpRequest("POST", "/print", {origin("https://evil.example")}, "{}"), 403,
         forbidden, std::nullopt},
        {"status with a trailing slash", httpRequest("GET", "/status/", {origin(kBackOffice)}), 404, notFound, kBackOffice},
        {"printers in capitals", httpRequest("GET", "/Printers", {origin(kBackOffice)}), 404, notFound, kBackOffice},
        {"status posted", httpRequest("POST", "/status", {origin(kBackOffice)}), 404, notFound, kBackOffice},
        {"print fetched with GET", httpRequest("GET", "/print", {origin(kBackOffice)}), 404, notFound, kBackOffice},
        {"print with PUT", httpRequest("PUT", "/print", {origin(kBackOffice)}, "{}"), 404, notFound, kBackOffice},
        {"status asked with HEAD, no origin", httpRequest("HEAD", "/status"), 403, forbidden, std::nullopt},
        {"unknown path, unknown site", httpRequest("GET", "/admin", {origin("https://evil.example")}), 403, forbidden,
         std::nullopt},
    };
    // Each case runs on its own connection through ask, so a closed connection after a 403 cannot
    // affect the next case.
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = ask(c.request);
        EXPECT_EQ(reply.status, c.status);
        // A null expected body marks a preflight answer, whether 204 or 403, which must carry no
        // body at all.
        if (c.body.is_null()) {
            EXPECT_TRUE(reply.body.isEmpty());
        } else {
            EXPECT_EQ(reply.json(), c.body);
            EXPECT_EQ(reply.header("Content-Type"), "application/json; charset=utf-8");
        }
        if (c.corsFor)
            expectCorsFor(reply, *c.corsFor);
        else
            EXPECT_FALSE(reply.hasCorsHeaders());
    }
    // No case in the table may print, not even the POST from an unknown site that carries a body.
    EXPECT_TRUE(printers->jobs.empty());
}

struct PrintCase {
    const char* name;
    QByteArray body;
    int status;
    QString error; // empty: success
};

TEST_F(WebPrintBridgeTest, PrintRequestsAndTheirFailures)
{
    startBridge();
    // The explicit length keeps the zero byte at the end, which the char-pointer constructor would
    // stop at, so the test checks that every byte reaches the printer.
    const QByteArray ticket("\x1b@Merci\n\x1d" "V\x00", 11);
    // Valid JSON two hundred thousand bytes long that nests far deeper than any ticket; the bridge
    // must answer 400 rather than recurse through it.
    const QByteArray nested = QByteArray(100'000, '[') + QByteArray(100'000, ']');
    // Failures come in layers: a body that is not a JSON object gives "Requête invalide", a
    // missing or non-text field gives the missing-data error, data that is not strict standard
    // Base64 (wrong alphabet, whitespace, missing padding, padding only) gives the ESC/POS error,
    // and a name matching no installed printer exactly, case included, gives 404 naming it as
    // sent.
    const PrintCase cases[] = {
        {"a ticket for an installed printer", printBody("POS-80", ticket), 200, {}},
        {"not JSON", "imprime moi", 400, QStringLiteral("Requête invalide")},
        {"empty body", "", 400, QStringLiteral("Requête invalide")},
        {"a JSON array", "[\"POS-80\"]", 400, QStringLiteral("Requête invalide")},
        {"a JSON text", "\"POS-80\"", 400, QStringLiteral("Requête invalide")},
        {"invalid UTF-8 inside a text", "{\"printer\":\"POS\xff\",\"data\":\"QQ==\"}", 400, QStringLiteral("Requête invalide")},
        {"nested a hundred thousand deep", nested, 400, QStringLiteral("Requête invalide")},
        {"object nested deep in a field", "{\"printer\":\"POS-80\",\"data\":\"QQ==\",\"x\":" + nested + "}", 400,
         QStringLiteral("Requête invalide")},
        {"empty data", R"({"printer":"POS-80","data":""})", 400, QStringLiteral("Imprimante ou données manquantes")},
        {"no printer", R"({"data":"QQ=="})", 400, QStringLiteral("Imprimante ou données manquantes")},
        {"printer that is not a text", R"({"printer":80,"data":"QQ=="})", 400,
         QStringLiteral("Imprimante ou données manquantes")},
        {"data that is not a text", R"({"printer":"POS-80","data":["QQ=="]})", 400,
         QStringLiteral("Imprimante ou données manquantes")},
        {"data outside the Base64 alphabet", R"({"printer":"POS-80","data":"!!!!"})", 400,
         QStringLiteral("Données ESC/POS invalides")},
        {"URL-safe Base64", R"({"printer":"POS-80","data":"-_-_"})", 400, QStringLiteral("Données ESC/POS invalides")},
        {"Base64 with a space", R"({"printer":"POS-80","data":"QUJD RA=="})", 400,
         QStringLiteral("Données ESC/POS invalides")},
        {"Base64 missing its padding", R"({"printer":"POS-80","data":"QQ"})", 400,
         QStringLiteral("Données ESC/POS invalides")},
        {"padding only", R"({"printer":"POS-80","data":"===="})", 400, QStringLiteral("Données ESC/POS invalides")},
        {"a printer differing only by case", R"({"printer":"pos-80","data":"QQ=="})", 404,
         QStringLiteral("Imprimante introuvable : pos-80")},
        {"a printer not installed", R"({"printer":"Cuisine","data":"QQ=="})", 404,
         QStringLiteral("Imprimante introuvable : Cuisine")},
    };
    // Every answer, success or failure, must carry CORS for the back office so the page can read
    // the error text.
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = ask(httpRequest("POST", "/print", {origin(kBackOffice), "Content-Type: application/json"}, c.body));
        EXPECT_EQ(reply.status, c.status);
        const json expected = c.error.isEmpty() ? json{{"ok", true}} : json{{"ok", false}, {"error", c.error.toStdString()}};
        EXPECT_EQ(reply.json(), expected);
        expectCorsFor(reply, kBackOffice);
    }
    // Only the first case may print, and the job must hold the decoded bytes of the ticket, zero
    // byte included.
    ASSERT_EQ(printers->jobs.size(), 1u);
    EXPECT_EQ(printers->jobs[0].first, "POS-80");
    EXPECT_EQ(printers->jobs[0].second, ticket);
}

TEST_F(WebPrintBridgeTest, PrinterFrontFailuresBecomeServerErrors)
{
    startBridge();
    // The same request is sent in both rounds, so only the fake's state decides the outcome.
    const QByteArray request = httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-58", "ticket"));

    // The front's own text is passed through after the print-failure prefix.
    printers->failure = QStringLiteral("The printer is offline.");
    HttpReply reply = ask(request);
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.json(), (json{{"ok", false}, {"error", "Échec d'impression : The printer is offline."}}));
    expectCorsFor(reply, kBackOffice);

    // With the listing failing, /print fails with the bridge error just as /printers does, rather
    // than reaching the print itself.
    printers->failure.reset();
    printers->listingFails = true;
    for (const QByteArray& failing : {request, httpRequest("GET", "/printers", {origin(kBackOffice)})}) {
        reply = ask(failing);
        EXPECT_EQ(reply.status, 500);
        EXPECT_EQ(reply.json(), (json{{"ok", false}, {"error", "Erreur du pont : Spouleur indisponible"}}));
        expectCorsFor(reply, kBackOffice);
    }
    // Neither round may leave a job behind.
    EXPECT_TRUE(printers->jobs.empty());
}

TEST_F(WebPrintBridgeTest, BodyCapHoldsWhileReading)
{
    startBridge();
    // One mebibyte, the largest body the bridge takes in these cases.
    const qsizetype cap = 1'048'576;

    {
        // With a declared length one over the cap, the answer comes from the head alone, and the
        // connection is closed so the unsent body never has to be read.
        SCOPED_TRACE("a declared length above the cap is refused before any of the body is sent");
        RawHttpClient client(port());
        client.send("POST /print HTTP/1.1\r\nHost: x\r\nOrigin: " + kBackOffice + "\r\nContent-Length: 1048577\r\n\r\n");
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_EQ(reply->json(), (json{{"ok", false}, {"error", "Ticket trop volumineux"}}));
        expectCorsFor(*reply, kBackOffice);
        EXPECT_EQ(reply->header("Connection"), "close");
        EXPECT_TRUE(client.waitClosed());
    }
    {
        // The first chunk brings exactly the cap and draws no answer within 100 ms; the one-byte
        // chunk then passes it and must be refused although the terminating chunk never comes.
        SCOPED_TRACE("a chunked body is refused as soon as it passes the cap, before it ends");
        RawHttpClient client(port());
        client.send(kChunkedPrintHead);
        ASSERT_TRUE(client.sendAll(chunked(QByteArray(cap, '{'))));
        EXPECT_FALSE(client.next(100ms)) << "answered before the cap was passed";
        client.send(chunked("x")); // byte 1,048,577; the body never ends
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 413);
        EXPECT_EQ(reply->json()["error"], "Ticket trop volumineux");
        EXPECT_TRUE(client.waitClosed());
    }
    {
        // The chunked copy is split at 1000 bytes to show that the cap counts the sum of the chunk
        // data, not each chunk.
        SCOPED_TRACE("a body of exactly the cap prints, declared or chunked");
        const QByteArray body = paddedPrint(cap);
        ASSERT_EQ(body.size(), cap);
        EXPECT_EQ(ask(httpRequest("POST", "/print", {origin(kBackOffice)}, body)).status, 200);

        RawHttpClient client(port());
        client.send(kChunkedPrintHead + chunked(body.left(1000)) + chunked(body.mid(1000)) + "0\r\n\r\n");
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    // Both exact-cap prints decode their padded request to the same three bytes.
    ASSERT_EQ(printers->jobs.size(), 2u);
    EXPECT_EQ(printers->jobs[1].second, "ABC");
}

TEST_F(WebPrintBridgeTest, KeepAliveAnswersInOrderAndClosesWhenItShould)
{
    startBridge();
    {
        SCOPED_TRACE("pipelined requests on one connection");
        RawHttpClient client(port());
        // The three answers come back in order, and the 403 for the missing origin in the middle
        // neither closes the connection nor disturbs the answer after it.
        client.send(httpRequest("GET", "/status") + httpRequest("GET", "/printers") + httpRequest("GET", "/printers", {origin(kBackOffice)}));
        const std::optional<HttpReply> first = client.next(), second = client.next(), third = client.next();
        ASSERT_TRUE(first && second && third);
        EXPECT_EQ(first->status, 200);
        EXPECT_EQ(second->status, 403);
        EXPECT_EQ(third->status, 200);
        EXPECT_EQ(third->header("Connection"), "keep-alive");
        // After the pipelined replies, the same connection still takes a fresh request.
        client.send(httpRequest("GET", "/status"));
        EXPECT_EQ(client.next().value_or(HttpReply{}).status, 200);
        EXPECT_TRUE(client.connected());
    }
    {
        SCOPED_TRACE("HTTP/1.0 gets its answer and the connection closes");
        RawHttpClient client(port());
        client.send("GET /status HTTP/1.0\r\n\r\n");
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->header("Connection"), "close");
        EXPECT_TRUE(client.waitClosed());
    }
    {
        // The declared 500,000 bytes are never sent; the bridge answers at once and closes, since
        // any body bytes arriving later would otherwise be read as the next request.
        SCOPED_TRACE("a body no route reads is not waited for");
        RawHttpClient client(port());
        client.send("GET /status HTTP/1.1\r\nHost: x\r\nContent-Length: 500000\r\n\r\n");
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_EQ(reply->header("Connection"), "close");
        EXPECT_TRUE(client.waitClosed());
    }
    {
        // Chunk extensions after a size, on a data chunk as on the final "0;end", are skipped. The
        // status request right behind the terminating chunk must be read as a request of its own,
        // so the body has to end exactly at the final CRLF.
        SCOPED_TRACE("a chunked print with chunk extensions, then the next request on the same connection");
        const QByteArray body = printBody("POS-58", "morceaux");
        RawHttpClient client(port());
        client.send(kChunkedPrintHead + QByteArray::number(10, 16) + " ;part=1\r\n" + body.left(10) + "\r\n"
                    + chunked(body.mid(10)) + "0;end\r\n\r\n" + httpRequest("GET", "/status"));
        EXPECT_EQ(client.next().value_or(HttpReply{}).status, 200);
        EXPECT_EQ(client.next().value_or(HttpReply{}).json()["app"], "brindovel-bridge");
        ASSERT_EQ(printers->jobs.size(), 1u);
        EXPECT_EQ(printers->jobs[0].second, "morceaux");
        // Cleared so the next block counts its own job from zero.
        printers->jobs.clear();
    }
    {
        // The interim 100 answer must come before any body byte is sent, and the final answer
        // follows once the body arrives.
        SCOPED_TRACE("a client that waits for 100-continue gets it, then the answer");
        const QByteArray body = printBody("POS-80", "suite");
        RawHttpClient client(port());
        client.send("POST /print HTTP/1.1\r\nHost: x\r\nOrigin: " + kBackOffice
                    + "\r\nExpect: 100-continue\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        EXPECT_EQ(client.next().value_or(HttpReply{}).status, 100);
        client.send(body);
        EXPECT_EQ(client.next().value_or(HttpReply{}).status, 200);
        ASSERT_EQ(printers->jobs.size(), 1u);
        EXPECT_EQ(printers->jobs[0].second, "suite");
    }
}

TEST_F(WebPrintBridgeTest, MalformedRequestsAreRefusedAndClosed)
{
    startBridge();
    const QByteArray printHead = "POST /print HTTP/1.1\r\nHost: x\r\nOrigin: " + kBackOffice + "\r\n";
    // Each case must get 400 and a closed connection: bytes that are not an HTTP request,
    // oversized heads, and framing that could be read two ways (a length with chunks, two lengths,
    // a space before the colon, a bad chunk size or chunk end, a negative length) are refused
    // outright.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not HTTP", "HELLO THERE\r\n\r\n"},
        {"a TLS handshake", QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
        {"a lower-case method", "get /status HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a header without a colon", "GET /status HTTP/1.1\r\nHost x\r\n\r\n"},
        {"headers larger than 16 KiB", "GET /status HTTP/1.1\r\nX-Big: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n"},
        {"a length and chunks at once", printHead + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{}{}\r\n0\r\n\r\n"},
        {"two different lengths", printHead + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}"},
        {"a chunk size that is not hexadecimal", printHead + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n"},
        {"a chunk size with a space inside", printHead + "Transfer-Encoding: chunked\r\n\r\n1 0\r\n0123456789abcdef\r\n0\r\n\r\n"},
        {"a chunk's data not followed by its line end",
         printHead + "Transfer-Encoding: chunked\r\n\r\n2\r\n{}XY0\r\n\r\n"},
        {"a space before a header's colon", printHead + "Content-Length : 2\r\n\r\n{}"},
        {"a negative length", printHead + "Content-Length: -1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpClient client(port());
        client.send(c.bytes);
        const std::optional<HttpReply> reply = client.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
        EXPECT_EQ(reply->json(), (json{{"ok", false}, {"error", "Requête invalide"}}));
        EXPECT_TRUE(client.waitClosed());
    }
    // None of the refused requests may print, and the bridge still answers a normal client
    // afterwards.
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_EQ(ask(httpRequest("GET", "/status")).status, 200);
}

TEST_F(WebPrintBridgeTest, SlowClientsAreCutOffWithoutHoldingOthers)
{
    // Short limits make every cut-off happen within a second or two of test time.
    BridgeLimits limits;
    limits.headTime = 250ms;
    limits.requestTime = 1500ms;
    limits.idleTime = 300ms;
    limits.lingerTime = 200ms;
    startBridge(limits);

    // Stops in the middle of a header line and sends nothing more.
    RawHttpClient stalled(port());
    stalled.send("GET /printers HTTP/1.1\r\nHost: x\r\nOrig");
    RawHttpClient dribbling(port());
    RawHttpClient slowBody(port());
    const QByteArray print = httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", "lent"));
    const qsizetype bodyStart = print.indexOf("\r\n\r\n") + 4;
    // The whole head goes first; the body then follows one byte per round.
    slowBody.send(print.left(bodyStart));
    RawHttpClient idle(port());
    const QByteArray request = httpRequest("GET", "/status");
    // Four rounds of 150 ms take about 600 ms, past the 250 ms head time but well under the 1500
    // ms request time. The head's time runs from its first byte and is not renewed by each new
    // byte, and every round checks that a new client is still answered at once.
    for (qsizetype i = 0; i < 4; ++i) {
        dribbling.send(request.mid(i, 1)); // a byte every 150 ms does not stretch the head's time
        slowBody.send(print.mid(bodyStart + i, 1));
        EXPECT_EQ(ask(httpRequest("GET", "/status")).status, 200) << "a slow client held the others";
        runEventLoopFor(150ms);
    }
    // Both unfinished heads must get 408 and then be closed.
    for (RawHttpClient* slow : {&stalled, &dribbling}) {
        const std::optional<HttpReply> reply = slow->next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 408);
        EXPECT_EQ(reply->json(), (json{{"ok", false}, {"error", "Requête trop lente"}}));
        EXPECT_TRUE(slow->waitClosed());
    }
    // After about 600 ms, still under the request time, slowBody must be connected and able to
    // finish with the rest of its body.
    EXPECT_TRUE(slowBody.connected()) << "a body arriving after its whole head has the whole request's time";
    slowBody.send(print.mid(bodyStart + 4));
    EXPECT_EQ(slowBody.next().value_or(HttpReply{}).status, 200);
    // Having sent nothing, idle is closed after its idle time and gets no reply.
    EXPECT_TRUE(idle.waitClosed());
    EXPECT_FALSE(idle.next(10ms)) << "an idle connection is closed without an answer";
    EXPECT_TRUE(slowBody.waitClosed());
    EXPECT_EQ(bridge->openConnections(), 0);
}

TEST_F(WebPrintBridgeTest, ConnectionLimitMakesRoomFromClientsThatSendLeast)
{
    BridgeLimits limits;
    limits.maxConnections = 3;
    startBridge(limits);
    // Connection: close takes this client's own connection away after its answer, so it does not
    // hold a slot in the steps that follow.
    const QByteArray passing = httpRequest("GET", "/status", {"Connection: close"});
    // The 30 ms of serving after the first bytes lets the bridge accept and read each client
    // before the next connects, so arrival order is fixed when the tests rely on which connection
    // is oldest.
    const auto openClient = [this](const QByteArray& firstBytes) {
        auto client = std::make_unique<RawHttpClient>(port());
        client->send(firstBytes);
        runEventLoopFor(30ms);
        return client;
    };
    // waitUntil never fails by itself; the ASSERT then returns from this lambda only, so the test
    // goes on even if connections remain.
    const auto allGone = [this] {
        waitUntil([this] { return bridge->openConnections() == 0; });
        ASSERT_EQ(bridge->openConnections(), 0);
    };

    {
        // The three slots hold an answered keep-alive connection, a half-sent head and a silent
        // connection. A fourth client must cost only the answered one its place; the half-sent
        // head still completes and the silent one stays.
        SCOPED_TRACE("a connection waiting after its answer goes before a request still arriving");
        auto waiting = openClient(httpRequest("GET", "/status"));
        ASSERT_EQ(waiting->next().value_or(HttpReply{}).status, 200);
        auto arriving = openClient("GET /status HTTP/1.1\r\n");
        auto silent = openClient({});
        ASSERT_EQ(bridge->openConnections(), 3);
        EXPECT_EQ(ask(passing).status, 200);
        EXPECT_TRUE(waiting->waitClosed(1s));
        arriving->send("Host: x\r\n\r\n");
        EXPECT_EQ(arriving->next().value_or(HttpReply{}).status, 200);
        EXPECT_TRUE(silent->connected());
    }
    allGone();
    {
        // The connection with no bytes yet is kept, while the older of the two half-sent heads is
        // cut with no answer and the newer one still completes.
        SCOPED_TRACE("the oldest request still arriving goes before a connection that has sent nothing yet");
        auto silent = openClient({});
        auto oldest = openClient("GET /status HTTP/1.1\r\n");
        auto newer = openClient("GET /status HTTP/1.1\r\n");
        EXPECT_EQ(ask(passing).status, 200);
        EXPECT_TRUE(oldest->waitClosed(1s));
        EXPECT_FALSE(oldest->next(10ms)) << "cut without an answer";
        newer->send("Host: x\r\n\r\n");
        EXPECT_EQ(newer->next().value_or(HttpReply{}).status, 200);
        EXPECT_TRUE(silent->connected());
    }
    allGone();
    {
        // Each print takes 300 ms, so all three slots are busy handling requests; a fourth client
        // is closed without a reply, and all three prints still complete.
        SCOPED_TRACE("a request being handled is never cut: with every connection busy, a new one is refused");
        printers->printTime = 300ms;
        std::vector<std::unique_ptr<RawHttpClient>> printing;
        for (int i = 0; i < 3; ++i)
            printing.push_back(openClient(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", "occupé"))));
        ASSERT_EQ(printers->underway, 3);
        RawHttpClient refused(port());
        refused.send(passing);
        EXPECT_TRUE(refused.waitClosed(1s));
        EXPECT_FALSE(refused.next(10ms));
        for (const auto& client : printing)
            EXPECT_EQ(client->next().value_or(HttpReply{}).status, 200);
        EXPECT_EQ(printers->jobs.size(), 3u);
    }
}

TEST_F(WebPrintBridgeTest, UnfinishedBodiesShareOneBudget)
{
    BridgeLimits limits;
    // One budget of 300 KiB for all bodies still arriving. Each client below sends 200 KiB of a
    // 250 KiB body, 400 KiB together, so one of them has to go.
    limits.unfinishedBodyBytes = 300 * 1024;
    startBridge(limits);
    const QByteArray body = paddedPrint(250 * 1024);
    const QByteArray head = "POST /print HTTP/1.1\r\nHost: x\r\nOrigin: " + kBackOffice
                          + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    const qsizetype part = 200 * 1024;

    RawHttpClient first(port());
    ASSERT_TRUE(first.sendAll(head + body.left(part)));
    runEventLoopFor(50ms);
    RawHttpClient second(port());
    ASSERT_TRUE(second.sendAll(head + body.left(part)));
    // The first client is cut with no answer, while the second one sends its last 50 KiB and
    // prints.
    EXPECT_TRUE(first.waitClosed(1s)) << "the older unfinished body should have made room";
    EXPECT_FALSE(first.next(10ms)) << "cut without an answer";
    ASSERT_TRUE(second.sendAll(body.mid(part)));
    EXPECT_EQ(second.next().value_or(HttpReply{}).status, 200);
    // A later print succeeds, so bytes held by the cut body do not stay counted in the budget.
    EXPECT_EQ(ask(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", "après"))).status, 200);
    // The first body, never finished, must not have printed; the jobs are the second client's
    // padded request and this one.
    ASSERT_EQ(printers->jobs.size(), 2u);
    EXPECT_EQ(printers->jobs[1].second, "après");
}

TEST_F(WebPrintBridgeTest, PrintsThatTakeTimeDoNotHoldTheBridge)
{
    // Each fake print takes 300 ms, long enough for three to be in progress at once.
    printers->printTime = 300ms;
    startBridge();
    RawHttpClient first(port()), second(port());
    auto leaving = std::make_unique<RawHttpClient>(port());
    first.send(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", "un")));
    second.send(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-58", "deux")));
    leaving->send(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", "trois")));
    runEventLoopFor(50ms);
    EXPECT_EQ(printers->underway, 3);
    leaving.reset(); // the page goes before its answer

    // The status answer comes while all three prints are still running, so prints in progress do
    // not hold other requests.
    EXPECT_EQ(ask(httpRequest("GET", "/status")).status, 200);
    EXPECT_EQ(printers->underway, 3) << "the status answer waited for the prints";
    EXPECT_EQ(first.next().value_or(HttpReply{}).status, 200);
    EXPECT_EQ(second.next().value_or(HttpReply{}).status, 200);
    runEventLoopFor(100ms);
    // The third job is the print whose client closed before its answer.
    EXPECT_EQ(printers->jobs.size(), 3u) << "a print already sent is not lost when its page leaves";
}

TEST_F(WebPrintBridgeTest, PortAlreadyTakenLeavesTheSecondBridgeOff)
{
    startBridge();
    WebPrintBridge::Options options;
    // Asks for the port the running bridge already holds, so this start must fail.
    options.port = port();
    options.webOrigins = {QString::fromUtf8(kBackOffice)};
    options.printers = printers;
    WebPrintBridge second(options);
    // A failed start leaves this bridge not serving and reporting port 0.
    EXPECT_FALSE(second.start());
    EXPECT_FALSE(second.isServing());
    EXPECT_EQ(second.serverPort(), 0);

    const quint16 first = port();
    // Calling start again on a bridge that is serving returns true and keeps its port.
    EXPECT_TRUE(bridge->start()) << "starting again keeps the server it has";
    EXPECT_EQ(port(), first);
    EXPECT_EQ(ask(httpRequest("GET", "/status")).status, 200);
}

TEST_F(WebPrintBridgeTest, PrintsThroughTheTillsPrinterFrontWithoutTouchingItsChoice)
{
    // The real desktop front on a test platform; the printer saved on the till and its width are
    // read back at the end to check that the bridge left them alone.
    TestPlatform platform;
    DesktopPrinterService::instance().connectAndSave(QStringLiteral("POS-58"));
    DesktopPrinterService::instance().setPrinterWidthMm(80);
    startBridge({}, std::make_shared<DesktopBridgePrinters>());

    HttpReply reply = ask(httpRequest("GET", "/printers", {origin(kBackOffice)}));
    // The listing reports the till's saved printer and width, unchanged by the bridge.
    EXPECT_EQ(reply.json(), (json{{"ok", true}, {"printers", {"POS-80", "POS-58"}}, {"saved", "POS-58"}, {"widthMm", 80}}));

    const QByteArray ticket("\x1b@\x1b" "a\x01Cuisine\n", 13);
    reply = ask(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", ticket)));
    EXPECT_EQ(reply.status, 200);
    // The job reaches the platform's raw printing with the printer named in the request, not the
    // printer saved on the till.
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
    EXPECT_EQ(platform.rawPrinting().jobs[0].first, "POS-80");
    EXPECT_EQ(platform.rawPrinting().jobs[0].second, ticket);
    EXPECT_EQ(DesktopPrinterService::instance().getSavedPrinterName(), "POS-58");
    EXPECT_EQ(DesktopPrinterService::instance().getPrinterWidthMm(), 80);

    // The platform's failure text reaches the page after the print-failure prefix.
    platform.rawPrinting().failure = QStringLiteral("Printer \"POS-80\" is not responding.");
    reply = ask(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-80", ticket)));
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.json()["error"], "Échec d'impression : Printer \"POS-80\" is not responding.");

    platform.rawPrinting().failure.reset();

    // A printer that takes its time holds its own request only.
    platform.rawPrinting().closeGate();
    RawHttpClient waiting(port());
    waiting.send(httpRequest("POST", "/print", {origin(kBackOffice)}, printBody("POS-58", "lent")));
    EXPECT_FALSE(waiting.next(200ms));
    EXPECT_EQ(ask(httpRequest("GET", "/status")).status, 200);
    platform.rawPrinting().openGate();
    platform.rawPrinting().openGate(); // the listing before the print waited too
    EXPECT_EQ(waiting.next().value_or(HttpReply{}).status, 200);
    // The print was released by the gate opening, not by the gate timing out.
    EXPECT_FALSE(platform.rawPrinting().gateTimedOut);
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 2u);
    EXPECT_EQ(platform.rawPrinting().jobs[1].second, "lent");
}

} // namespace
