// The back-office client: the charset rule, the endpoints' time limits, what goes on the wire, and how
// each kind of failure surfaces. Requests go to the demo back office on loopback.

#include "platform/back_office_client.h"
#include "platform/platform.h"
#include "platform/server_json.h"
#include "support/backoffice_server.h"
#include "support/await_task.h"
#include "support/hostile_server.h"
#include "support/one_request_server.h"
#include "support/tls_flood_server.h"
#include "support/test_platform.h"

#include <QTcpServer>
#include <QTest>

#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

struct Client {
    Client()
    {
        server.reset();
        platform.setSiteRoot(server.siteRoot());
    }
    BackOfficeReply send(BackOfficeRequest request) { return awaitTask(platform::backOffice().send(std::move(request))); }

    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
};

BackOfficeRequest caissiersRequest(const QString& token)
{
    BackOfficeRequest request;
    request.path = endpoints::caissiers;
    request.query = QStringLiteral("?user_id=1");
    request.token = token;
    return request;
}

} // namespace

TEST(CharsetRuleTest, DecodesByTheNamedCharsetAndFallsBackToLatin1)
{
    struct Case {
        const char* contentType;
        QByteArray body;
        std::optional<QString> text; // nothing: the answer is a failure
    };
    const QByteArray utf8 = "Dor\xC3\xA9";
    const QByteArray latin1 = "Dor\xE9";
    const Case cases[] = {
        {"application/json; charset=utf-8", utf8, QStringLiteral("Doré")},
        {"application/json;charset=UTF8", utf8, QStringLiteral("Doré")},
        {"application/json; charset=\"ISO-8859-1\"", latin1, QStringLiteral("Doré")},
        {"text/plain; format=flowed; charset=latin1", latin1, QStringLiteral("Doré")},
        {"application/json", utf8, QStringLiteral("DorÃ©")},          // no charset: Latin-1
        {"", latin1, QStringLiteral("Doré")},                          // no header at all
        {"application/json; charset=windows-1252", latin1, QStringLiteral("Doré")}, // unknown set: Latin-1
        {"application/json; charset=us-ascii", "Dore", QStringLiteral("Dore")},
        {"application/json; charset=utf-8", latin1, std::nullopt},     // invalid UTF-8
        {"application/json; charset=utf-8", "\xC3", std::nullopt},     // cut in the middle of a character
        {"application/json; charset=US-ASCII", utf8, std::nullopt},    // 8-bit bytes are no ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.contentType) + " / " + c.body.toHex().toStdString());
        if (c.text) {
            EXPECT_EQ(decodeBody(c.body, c.contentType), *c.text);
        } else {
            EXPECT_THROW(decodeBody(c.body, c.contentType), BackOfficeError);
        }
    }
}

TEST(BackOfficeClientTest, TimeLimitsBelongToTheEndpoints)
{
    using std::chrono::milliseconds;
    const BackOfficeLimits limits;
    EXPECT_EQ(limits.forEndpoint(endpoints::login), milliseconds(15000));
    EXPECT_EQ(limits.forEndpoint(endpoints::syncSales), milliseconds(15000));
    EXPECT_EQ(limits.forEndpoint(endpoints::syncActivities), milliseconds(20000));
    EXPECT_EQ(limits.forEndpoint(endpoints::products), milliseconds(120000));
    EXPECT_EQ(limits.forEndpoint(endpoints::caissiers), milliseconds(30000));
    EXPECT_EQ(limits.forEndpoint(endpoints::updateSettings), milliseconds(15000));
    EXPECT_EQ(limits.picture, milliseconds(30000));
    for (const QString& path : {endpoints::lastSales, endpoints::cancelSale, endpoints::todaySalesSummary})
        EXPECT_EQ(limits.forEndpoint(path), std::nullopt) << path.toStdString();
}

// A back office that trickles its answer a byte at a time holds no synchronisation request for long:
// each ends at its limit, where it would otherwise hold the till's start and the sync gate.
TEST(BackOfficeClientTest, SynchronisationRequestsEndAtTheirTimeLimit)
{
    using namespace std::chrono_literals;
    TestPlatform platform;
    HostileServer server;
    platform.setSiteRoot(server.origin());
    BackOfficeLimits limits;
    limits.catalogue = limits.cashierList = limits.settingsUpload = limits.picture = 300ms;
    platform::backOffice().setLimits(limits);
    HostileServer::Answer trickle;
    trickle.body = QByteArray(200, ' ');
    trickle.drip = 50ms;
    for (const char* path : {"/api/get_products_plivane.php", "/api/get_caissiers_plivane.php",
                                "/api/update_settings.php", "/uploads/biere.png"})
        server.answer(path, trickle);

    BackOfficeRequest catalogue;
    catalogue.path = endpoints::products;
    BackOfficeRequest settings;
    settings.method = BackOfficeRequest::Method::Post;
    settings.path = endpoints::updateSettings;
    settings.body = "{}";
    EXPECT_THROW(awaitTask(platform::backOffice().send(catalogue)), BackOfficeTimeout);
    EXPECT_THROW(awaitTask(platform::backOffice().send(caissiersRequest("t"))), BackOfficeTimeout);
    EXPECT_THROW(awaitTask(platform::backOffice().send(settings)), BackOfficeTimeout);
    EXPECT_THROW(awaitTask(platform::backOffice().fetch(BackOfficeClient::siteUrl("uploads/biere.png"))), BackOfficeTimeout);
}

// A fast answer without a declared length over HTTPS, while the till's thread is busy elsewhere and
// takes nothing: Qt's network thread stops reading a little past what the till has taken, and the
// till, counting the bytes as it takes them, ends the request at its cap. The server could send only a
// few megabytes beyond the cap, never gigabytes held in memory.
TEST(BackOfficeClientTest, AFastAnswerWithoutDeclaredLengthEndsAtItsCapWhileTheTillIsBusy)
{
    TestPlatform platform;
    TlsFloodServer server;
    platform.setSiteRoot(server.origin());
    BackOfficeLimits limits;
    limits.catalogueBytes = 4 << 20;
    limits.pictureBytes = 2 << 20;
    limits.otherAnswerBytes = 1 << 20;
    platform::backOffice().setLimits(limits);
    // What Qt's read-ahead, the TLS layers and the kernel's socket buffers may hold beyond the cap.
    const qint64 slack = 24 << 20;

    const auto post = [](const QString& path) {
        BackOfficeRequest request;
        request.method = BackOfficeRequest::Method::Post;
        request.path = path;
        request.contentType = "application/json";
        request.body = R"({"data": []})";
        return request;
    };
    BackOfficeRequest catalogue;
    catalogue.path = endpoints::products;
    const struct {
        const char* road;
        std::function<QCoro::Task<BackOfficeReply>()> send;
        qint64 cap;
    } cases[] = {
        {"catalogue", [&] { return platform::backOffice().send(catalogue); }, limits.catalogueBytes},
        {"cashiers", [] { return platform::backOffice().send(caissiersRequest("t")); }, limits.otherAnswerBytes},
        {"picture", [] { return platform::backOffice().fetch(BackOfficeClient::siteUrl("uploads/logo.png")); }, limits.pictureBytes},
        {"sales upload", [&] { return platform::backOffice().send(post(endpoints::syncSales)); }, limits.otherAnswerBytes},
        {"settings upload", [&] { return platform::backOffice().send(post(endpoints::updateSettings)); }, limits.otherAnswerBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        const int answered = server.requestsAnswered();
        const qint64 before = server.bodyBytesSent();
        QCoro::Task<BackOfficeReply> request = c.send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestsAnswered() > answered; }, 10000));
        server.floodWhileHolding(before + c.cap + slack);
        EXPECT_THROW(awaitTask(std::move(request)), BackOfficeAnswerTooLarge);
        EXPECT_LT(server.bodyBytesSent() - before, c.cap + slack);
    }
}

// The till tells the cashier when the back office does not answer although the machine is online:
// the client keeps whether its last finished request had an answer.
TEST(BackOfficeClientTest, TheReachFollowsTheLastRequestThatEnded)
{
    Client client;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    BackOfficeReach& reach = platform::backOffice().reach();
    std::vector<bool> announced;
    QObject::connect(&reach, &BackOfficeReach::reachabilityChanged, [&](bool reachable) { announced.push_back(reachable); });
    EXPECT_TRUE(reach.isReachable()) << "until a request says otherwise";

    const struct {
        const char* what;
        std::function<void()> arrange;
        bool reachable;
    } cases[] = {
        {"nobody listens", [&] { client.platform.setSiteRoot(closed); }, false},
        {"an answer", [&] { client.platform.setSiteRoot(client.server.siteRoot()); }, true},
        {"a server error", [&] { client.server.addFault({{"kind", "status"}, {"http_status", 503}, {"count", 1}}); }, false},
        {"a refusal is an answer", [&] { client.server.addFault({{"kind", "status"}, {"http_status", 401}, {"count", 1}}); }, true},
        {"no answer within the limit",
         [&] {
             BackOfficeLimits limits;
             limits.cashierList = std::chrono::milliseconds(200);
             platform::backOffice().setLimits(limits);
             client.server.addFault({{"kind", "slow"}, {"seconds", 3}, {"count", 1}});
         },
         false},
    };
    std::vector<bool> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        try {
            client.send(caissiersRequest("t"));
        } catch (const BackOfficeError&) {
        }
        EXPECT_EQ(reach.isReachable(), c.reachable);
        expected.push_back(c.reachable);
    }
    EXPECT_EQ(announced, expected) << "each change announced once";
}

TEST(BackOfficeClientTest, SendsTheRequestAsBuiltAndReturnsTheAnswer)
{
    Client client;
    const QString token = client.server.signInDemo();
    BackOfficeRequest request = caissiersRequest(token);
    request.acceptJson = true;
    const BackOfficeReply reply = client.send(request);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.jsonObject()["status"], "success");

    BackOfficeRequest post;
    post.method = BackOfficeRequest::Method::Post;
    post.path = endpoints::login;
    post.contentType = "application/json";
    post.body = R"({"email":"nobody@x","password":"p"})";
    EXPECT_EQ(client.send(post).jsonObject()["status"], "error");

    const json get = client.server.requests("get_caissiers_plivane.php").back();
    EXPECT_EQ(get["method"], "GET");
    EXPECT_EQ(get["query"], "user_id=1");
    EXPECT_EQ(get["headers"]["X-API-TOKEN"], token.toStdString());
    EXPECT_EQ(get["headers"]["Accept"], "application/json");
    const json login = client.server.requests("api_login.php").back();
    EXPECT_EQ(login["method"], "POST");
    EXPECT_EQ(login["headers"]["Content-Type"], "application/json");
    EXPECT_FALSE(login["headers"].contains("X-API-TOKEN"));
    EXPECT_EQ(login["body"], R"({"email":"nobody@x","password":"p"})");
}

// A started request travels whole while its caller works: once start() returns, the body reaches the
// server with this thread kept busy (Qt's network thread asks this thread for the body, a piece at a
// time for a large one), and answer() then brings the reply.
TEST(BackOfficeClientTest, AStartedRequestReachesTheServerWholeWhileTheCallerIsBusy)
{
    TestPlatform platform;
    OneRequestServer server;
    platform.setSiteRoot(server.origin());
    BackOfficeRequest request;
    request.method = BackOfficeRequest::Method::Post;
    request.path = endpoints::syncSales;
    request.contentType = "application/json";
    request.body = "{\"data\":\"" + QByteArray(200 * 1024, 'v') + "\"}";

    BackOfficeCall call = awaitTask(platform::backOffice().start(request));
    // No event loop from here until the server has the whole request.
    const std::optional<QByteArray> received = server.requestWithin(std::chrono::seconds(10));
    ASSERT_TRUE(received) << "the body waited for the thread that started the request";
    EXPECT_TRUE(received->startsWith("POST /api/sync_sales.php HTTP/1.1\r\n"));
    EXPECT_TRUE(received->endsWith("\r\n\r\n" + request.body));

    server.answer("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 20\r\nConnection: close\r\n\r\n"
                  R"({"status":"success"})");
    const BackOfficeReply reply = awaitTask(BackOfficeClient::answer(std::move(call)));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"status":"success"})");
}

TEST(BackOfficeClientTest, AnyHttpStatusIsAnAnswerForTheCallerToJudge)
{
    Client client;
    client.server.addFault({{"kind", "status"}, {"http_status", 503}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 1}});
    const BackOfficeReply reply = client.send(caissiersRequest(QStringLiteral("t")));
    EXPECT_EQ(reply.status, 503);
}

TEST(BackOfficeClientTest, EachKindOfFailureHasItsOwnError)
{
    Client client;
    // A port nobody listens on: take a free one and give it back.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();

    client.platform.setSiteRoot(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    EXPECT_THROW(client.send(caissiersRequest("t")), BackOfficeUnreachable);

    client.platform.setSiteRoot(client.server.siteRoot());
    // Qt sends a request again on a fresh connection when the first one closes without an answer.
    client.server.addFault({{"kind", "drop"}, {"endpoint", "get_caissiers_plivane.php"}});
    EXPECT_THROW(client.send(caissiersRequest("t")), BackOfficeUnreachable) << "a connection closed without answer";
    client.server.admin("DELETE", "/__admin/faults");

    // Plain HTTP goes to loopback only: the token would travel in clear.
    client.platform.setSiteRoot(QStringLiteral("http://backoffice.example.com"));
    try {
        client.send(caissiersRequest("t"));
        ADD_FAILURE() << "sent over plain HTTP";
    } catch (const BackOfficeError& error) {
        EXPECT_FALSE(dynamic_cast<const BackOfficeUnreachable*>(&error));
        EXPECT_TRUE(error.message().contains("HTTPS"));
    }
}

TEST(BackOfficeClientTest, TheTimeLimitAbortsTheRequest)
{
    Client client;
    platform::backOffice().setLimits({std::chrono::milliseconds(200), std::chrono::milliseconds(200),
                                      std::chrono::milliseconds(200)});
    client.server.addFault({{"kind", "slow"}, {"seconds", 5}, {"endpoint", "api_login.php"}, {"count", 1}});
    BackOfficeRequest login;
    login.method = BackOfficeRequest::Method::Post;
    login.path = endpoints::login;
    login.body = "{}";
    EXPECT_THROW(client.send(login), BackOfficeTimeout);

    // An endpoint without a limit waits for its slow answer.
    client.server.addFault({{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 1}});
    EXPECT_EQ(client.send(caissiersRequest("t")).status, 200);
}

// A coarse timer may fire up to 5 % early: a 15 s sign-in limit gave up after 14.5 s. The limit is a
// precise timer, so an answer at 98.5 % of the limit arrives.
TEST(BackOfficeClientTest, AnAnswerJustInsideTheLimitArrives)
{
    Client client;
    const std::chrono::milliseconds limit(10000);
    platform::backOffice().setLimits({limit, limit, limit});
    BackOfficeRequest login;
    login.method = BackOfficeRequest::Method::Post;
    login.path = endpoints::login;
    login.contentType = "application/json";
    login.body = R"({"email": "demo@brindovel.test", "password": "demo1234"})";
    // A first exchange sets the connection up, so the slow one below starts its timer at once.
    ASSERT_EQ(client.send(login).status, 200);
    client.server.addFault({{"kind", "slow"}, {"seconds", 9.85}, {"endpoint", "api_login.php"}, {"count", 1}});
    // A coarse 10 s timer whose deadline falls in the first half of a second of the monotonic clock
    // fires at the whole second before it: starting a fifth of a second past the second makes it at
    // least 200 ms early, before the answer arrives.
    const auto millisecondsPastTheSecond = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000;
    };
    while (millisecondsPastTheSecond() < 200 || millisecondsPastTheSecond() > 260)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(client.send(login).status, 200);
}

// The catalogue gives picture paths, not addresses: what a file name holds stays in the path.
TEST(BackOfficeClientTest, PicturePathsAreEncodedIntoTheAddress)
{
    TestPlatform platform;
    HostileServer server;
    platform.setSiteRoot(server.origin());
    const QUrl url = BackOfficeClient::siteUrl(QStringLiteral("uploads/a b#c?é%.png"));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), server.origin() + "/uploads/a%20b%23c%3F%C3%A9%25.png");

    HostileServer::Answer picture;
    picture.contentType = "image/png";
    picture.body = "png";
    server.answer(QStringLiteral("/uploads/a%20b%23c%3F%C3%A9%25.png"), picture);
    EXPECT_EQ(awaitTask(platform::backOffice().fetch(url)).body, "png");
    EXPECT_EQ(server.receivedPaths, QStringList({"/uploads/a%20b%23c%3F%C3%A9%25.png"}));
}

TEST(BackOfficeClientTest, ReplyJsonMustBeAnObject)
{
    BackOfficeReply reply;
    reply.contentType = "application/json";
    reply.body = "<html>erreur</html>";
    EXPECT_THROW(reply.jsonObject(), BackOfficeError);
    reply.body = "[1, 2]";
    try {
        reply.jsonObject();
        ADD_FAILURE();
    } catch (const BackOfficeError& error) {
        EXPECT_EQ(error.message(), "Format de réponse API invalide");
    }
    reply.body = "{\"status\": \"success\", \"n\": 5.0}";
    EXPECT_TRUE(reply.jsonObject()["n"].is_number_float()) << "5.0 stays a real";

    // Nesting is bounded before parsing: a list nested 100,000 deep is refused, not a crash.
    for (const int depth : {server_json::kMaxDepth, server_json::kMaxDepth + 1, 100000}) {
        SCOPED_TRACE(depth);
        reply.body = "{\"status\": \"error\", \"message\": " + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
        if (depth <= server_json::kMaxDepth)
            EXPECT_EQ(reply.jsonObject()["status"], "error");
        else
            EXPECT_THROW(reply.jsonObject(), BackOfficeError);
    }
    // Brackets inside texts are not nesting.
    reply.body = "{\"message\": \"" + QByteArray(1000, '[') + "\\\"]\"}";
    EXPECT_EQ(reply.jsonObject()["message"].get<std::string>().size(), 1002u);
}

TEST(ServerJsonTest, FieldsAreReadAsTextOnlyWhenTheyAreScalars)
{
    const json answer = json::parse(R"({"s": "texte", "i": 12, "r": 2.5, "b": true, "n": null, "l": [1], "o": {"a": 1}})");
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"s", "texte"}, {"i", "12"}, {"r", "2.5"}, {"b", "true"},
        {"n", std::nullopt}, {"l", std::nullopt}, {"o", std::nullopt}, {"absent", std::nullopt},
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ(server_json::textField(answer, key), text) << key;
    EXPECT_EQ(server_json::textField(json::array(), "s"), std::nullopt);
}


