// Faults on demand: what each kind does to an answer, and how rules pick their requests.

#include "support/backoffice_test.h"

#include <QElapsedTimer>
#include <QTcpSocket>

namespace {

// Every test here starts with a session taken before its faults are added.
class FaultTest : public BackofficeTest {
protected:
    // Signed in before any fault is in force (a fault without endpoint would spoil the sign-in too).
    void SetUp() override { ASSERT_FALSE(tokenOf().isEmpty()); }

    // Returns the rule as the server stored it, taken from the answer's "fault" field.
    Json addFault(const Json& rule) { return admin("POST", QStringLiteral("/__admin/faults"), rule)["fault"]; }

    // The cashier list serves as the target request for rules that name no endpoint.
    HttpResult cashiers() { return apiGet(QStringLiteral("/get_caissiers_plivane.php?user_id=1")); }
};

TEST_F(FaultTest, EachKindThatReplacesTheAnswer)
{
    struct Case {
        Json rule;
        int status;
        const char* contentType;
        const char* statusField;   // nullptr: the body is not JSON
    };
    // None of these rules names an endpoint, so each one hits whatever request comes next.
    const Case cases[] = {
        {{{"kind", "status"}}, 500, "application/json; charset=utf-8", "error"},
        {{{"kind", "status"}, {"http_status", 503}}, 503, "application/json; charset=utf-8", "error"},
        {{{"kind", "html"}}, 200, "text/html; charset=utf-8", nullptr},
        {{{"kind", "not_json"}}, 200, "application/json; charset=utf-8", nullptr},
        {{{"kind", "refusal"}}, 200, "application/json; charset=utf-8", "error"},
        {{{"kind", "invalid_token"}}, 200, "application/json; charset=utf-8", "invalid_token"},
        {{{"kind", "canned"}, {"http_status", 200}, {"content_type", "application/json"}, {"body", "[1, 2]"}}, 200,
         "application/json", nullptr},
    };
    for (const Case& c : cases) {
        Json rule = c.rule;
        // A count of 1 limits each rule to one answer; the check at the end of the loop shows the
        // next request is normal again.
        rule["count"] = 1;
        addFault(rule);
        const HttpResult answer = cashiers();
        EXPECT_EQ(answer.status, c.status) << rule.dump();
        EXPECT_EQ(answer.contentType, c.contentType) << rule.dump();
        if (c.statusField) {
            EXPECT_EQ(answer.json()["status"], c.statusField) << rule.dump();
            EXPECT_FALSE(answer.json()["message"].get<std::string>().empty()) << rule.dump();
        } else if (rule["kind"] != "canned") {
            EXPECT_TRUE(answer.json().is_null()) << rule.dump();
        }
        EXPECT_EQ(cashiers().json()["status"], "success") << "after " << rule.dump();
    }
    // These follow-ups check the content itself: the HTML doctype, a custom refusal message, and a
    // canned body returned byte for byte.
    addFault({{"kind", "html"}, {"count", 1}});
    EXPECT_TRUE(cashiers().body.startsWith("<!DOCTYPE html>"));
    addFault({{"kind", "refusal"}, {"message", "Abonnement expiré."}, {"count", 1}});
    EXPECT_EQ(cashiers().json()["message"], "Abonnement expiré.");
    addFault({{"kind", "canned"}, {"count", 1}, {"http_status", 200}, {"content_type", "application/json"}, {"body", "[1, 2]"}});
    EXPECT_EQ(cashiers().body, "[1, 2]");
}

TEST_F(FaultTest, Latin1AnswersWithAndWithoutCharset)
{
    const std::pair<const char*, QByteArray> kinds[] = {{"latin1_charset", "application/json; charset=ISO-8859-1"},
                                                        {"latin1_no_charset", "application/json"}};
    for (const auto& [kind, contentType] : kinds) {
        // The fault is limited to the sign-in endpoint and to one answer.
        addFault({{"kind", kind}, {"endpoint", "api_login.php"}, {"count", 1}});
        const HttpResult answer = signIn(demoEmail, demoPassword);
        EXPECT_EQ(answer.status, 200) << kind;
        EXPECT_EQ(answer.contentType, contentType) << kind;
        // "Doré" in Latin-1: one byte 0xE9, never the UTF-8 pair 0xC3 0xA9.
        EXPECT_TRUE(answer.body.contains("Dor\xE9\"")) << kind;
        EXPECT_FALSE(answer.body.contains("\xC3\xA9")) << kind;
        // Reading the body as Latin-1 and re-encoding it as UTF-8 gives back the same JSON, with
        // the accented name intact.
        const Json decoded = Json::parse(QString::fromLatin1(answer.body).toStdString());
        EXPECT_EQ(decoded["company_name"], "Snack-Bar Le Baobab Doré") << kind;
        EXPECT_EQ(decoded["status"], "success") << kind;
    }
}

TEST_F(FaultTest, SlowAnswersComeLateAndAClientThatGaveUpDoesNotHurt)
{
    // A count of 2 covers the first request and the abandoned one, so the last request in this
    // test is not delayed.
    addFault({{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 2}});
    QElapsedTimer clock;
    clock.start();
    const HttpResult late = cashiers();
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_EQ(late.json()["status"], "success");

    HttpClient impatient(server().port());
    // The 100 ms limit is shorter than the 0.4 s delay, so the client gives up; a status of 0
    // means no HTTP answer arrived.
    impatient.setTimeoutMs(100);
    const HttpResult abandoned =
        impatient.get(QStringLiteral("/api/get_caissiers_plivane.php?user_id=1"), withToken());
    EXPECT_EQ(abandoned.status, 0);
    EXPECT_NE(abandoned.error, QNetworkReply::NoError);
    // The late answer of the abandoned request finds its connection gone; the server goes on.
    EXPECT_EQ(cashiers().json()["status"], "success");
}

TEST_F(FaultTest, DroppedConnectionsGetNoAnswerAtAll)
{
    addFault({{"kind", "drop"}, {"endpoint", "sync_sales.php"}, {"count", 1}});
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server().port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // A raw socket shows that nothing at all comes back, not even a status line. The
    // Content-Length of 11 is the length of {"data":[]}.
    socket.write("POST /api/sync_sales.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "X-API-TOKEN: " + tokenOf().toUtf8() + "\r\nContent-Length: 11\r\n\r\n{\"data\":[]}");
    ASSERT_TRUE(socket.waitForDisconnected(5000));
    EXPECT_TRUE(socket.readAll().isEmpty());

    // Seen through the client the till uses: an error, no status.
    addFault({{"kind", "drop"}, {"endpoint", "sync_sales.php"}});
    const HttpResult answer = uploadSales({saleEntry({})});
    EXPECT_EQ(answer.status, 0);
    EXPECT_EQ(answer.error, QNetworkReply::RemoteHostClosedError);
}

TEST_F(FaultTest, RulesHitTheirEndpointForTheirCountOnly)
{
    // The endpoint filter lets the cashier request through, and "remaining" counts down from 2 to
    // 1; the rule is removed once it reaches zero.
    addFault({{"kind", "status"}, {"endpoint", "sync_sales.php"}, {"count", 2}});
    EXPECT_EQ(cashiers().status, 200);
    EXPECT_EQ(uploadSales({saleEntry({})}).status, 500);
    EXPECT_EQ(admin("GET", QStringLiteral("/__admin/faults"))["faults"][0]["remaining"], 1);
    EXPECT_EQ(uploadSales({saleEntry({})}).status, 500);
    EXPECT_TRUE(admin("GET", QStringLiteral("/__admin/faults"))["faults"].empty());
    EXPECT_EQ(uploadSales({saleEntry({})}).json()["status"], "success");

    // Without endpoint nor count: every request, pictures included, until cleared.
    addFault({{"kind", "status"}});
    EXPECT_EQ(cashiers().status, 500);
    EXPECT_EQ(http().get(QStringLiteral("/uploads/logos/logo-baobab-dore.png")).status, 500);
    admin("DELETE", QStringLiteral("/__admin/faults"));
    EXPECT_EQ(cashiers().status, 200);
}

TEST_F(FaultTest, AFaultAfterProcessingLosesTheAnswerNotTheSale)
{
    const Json sale = saleEntry({});
    // With after_processing the sale is stored first and only the answer is replaced, so resending
    // the same sale lists its id under "duplicates".
    addFault({{"kind", "status"}, {"endpoint", "sync_sales.php"}, {"count", 1}, {"after_processing", true}});
    EXPECT_EQ(uploadSales({sale}).status, 500);
    const Json resent = uploadSales({sale}).json();
    EXPECT_EQ(resent["status"], "success");
    EXPECT_EQ(resent["duplicates"], Json::array({sale["vente"]["id"]}));
}

TEST_F(FaultTest, BadRulesAreRefused)
{
    // An unknown kind, a negative delay, a zero count, a status of 42 (outside the HTTP status
    // range) and an array in place of an object are all refused, and none of them is stored.
    const Json bad[] = {{{"kind", "explode"}}, {{"kind", "slow"}, {"seconds", -1}}, {{"kind", "status"}, {"count", 0}},
                        {{"kind", "status"}, {"http_status", 42}}, Json::array()};
    for (const Json& rule : bad) {
        const HttpResult answer = http().send("POST", QStringLiteral("/__admin/faults"), QByteArray::fromStdString(rule.dump()));
        EXPECT_EQ(answer.status, 400) << rule.dump();
        EXPECT_EQ(answer.json()["status"], "error") << rule.dump();
    }
    EXPECT_TRUE(admin("GET", QStringLiteral("/__admin/faults"))["faults"].empty());
}

} // namespace
