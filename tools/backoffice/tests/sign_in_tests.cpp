// Sign-in, tokens and the checks every endpoint makes before doing anything.

#include "support/backoffice_test.h"

#include <QRegularExpression>

namespace {

class SignInTest : public BackofficeTest {};

TEST_F(SignInTest, SuccessAnswersTheSessionAndRemembersTheDevice)
{
    // A UUID with its hyphens removed, so the device id differs in every run.
    const QString deviceId = newId().remove(QLatin1Char('-'));
    // Surrounding spaces and capitals in the e-mail still match the demo account.
    const HttpResult answer = signIn(QStringLiteral("  DEMO@brindovel.test "), demoPassword,
                                     {{"device_id", deviceId.toStdString()},
                                      {"device_name", "CAISSE-01 (Brindovel)"},
                                      {"platform", "windows"}});
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    const Json body = answer.json();
    EXPECT_EQ(body["status"], "success");
    EXPECT_TRUE(body["user_id"].is_number_integer());
    EXPECT_EQ(body["user_id"], 1);
    EXPECT_EQ(body["company_name"], "Snack-Bar Le Baobab Doré");
    // The token is 64 lowercase hexadecimal characters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                    .match(QString::fromStdString(body["api_token"].get<std::string>()))
                    .hasMatch());

    bool remembered = false;
    // The admin route lists the merchant's devices; the test looks among them for the one it just
    // sent.
    const Json devices = admin("GET", QStringLiteral("/__admin/devices?user_id=1"))["devices"];
    for (const Json& device : devices) {
        if (device["device_id"] == deviceId.toStdString()) {
            remembered = true;
            EXPECT_EQ(device["device_name"], "CAISSE-01 (Brindovel)");
            EXPECT_EQ(device["platform"], "windows");
        }
    }
    EXPECT_TRUE(remembered);
}

TEST_F(SignInTest, EachSignInGivesItsOwnWorkingToken)
{
    // Two sign-ins made directly, not through the token cache.
    const std::string first = signIn(demoEmail, demoPassword).json()["api_token"];
    const std::string second = signIn(demoEmail, demoPassword).json()["api_token"];
    EXPECT_NE(first, second);
    // The second sign-in leaves the first token working.
    for (const std::string& token : {first, second}) {
        const HttpResult answer = http().get(QStringLiteral("/api/get_caissiers_plivane.php?user_id=1"),
                                             {{"X-API-TOKEN", QByteArray::fromStdString(token)}});
        EXPECT_EQ(answer.json()["status"], "success");
    }
}

TEST_F(SignInTest, RefusalsCarryAMessage)
{
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        const char* message;
    };
    // A wrong password and an unknown e-mail give the same 401 message; empty fields and a
    // non-JSON body are 400s.
    const Case cases[] = {
        {"wrong password", R"({"email":"demo@brindovel.test","password":"demo12345"})", 401,
         "E-mail ou mot de passe incorrect."},
        {"unknown e-mail", R"({"email":"nobody@brindovel.test","password":"demo1234"})", 401,
         "E-mail ou mot de passe incorrect."},
        {"empty fields", R"({"email":"","password":""})", 400, "Veuillez saisir l'e-mail et le mot de passe."},
        {"not JSON", "email=demo@brindovel.test&password=demo1234", 400,
         "Requête invalide : un objet JSON est attendu."},
    };
    for (const Case& c : cases) {
        // Sent without a token, as sign-in needs none.
        const HttpResult answer = http().post(QStringLiteral("/api/api_login.php"), c.body, "application/json");
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.json()["status"], "error") << c.name;
        EXPECT_EQ(answer.json()["message"], c.message) << c.name;
        // No refusal may hand out a token.
        EXPECT_FALSE(answer.json().contains("api_token")) << c.name;
    }
}

TEST_F(SignInTest, EveryOtherEndpointWantsAValidToken)
{
    // Signed in directly, so the demo merchant's cached token is a different session, which must
    // survive this revocation.
    const QString revoked = QString::fromStdString(signIn(demoEmail, demoPassword).json()["api_token"]);
    admin("POST", QStringLiteral("/__admin/tokens/revoke"), {{"token", revoked.toStdString()}});

    const std::pair<QByteArray, const char*> endpoints[] = {
        {"GET", "/api/get_products_plivane.php?user_id=1"}, {"GET", "/api/get_caissiers_plivane.php?user_id=1"},
        {"POST", "/api/sync_sales.php"},                    {"POST", "/api/sync_activities.php"},
        {"POST", "/api/update_settings.php"},               {"GET", "/api/get_last_sales.php"},
        {"POST", "/api/cancel_sale.php"},                   {"GET", "/api/get_sale_details.php?id_local=x"},
        {"GET", "/api/get_daily_report.php"},               {"GET", "/api/get_today_sales_summary.php"},
    };
    // Three kinds of bad credential: no header, a well-formed but unknown 64-character token, and
    // the revoked one.
    const std::pair<const char*, HeaderList> credentials[] = {
        {"no token", {}},
        {"unknown token", {{"X-API-TOKEN", QByteArray(64, 'a')}}},
        {"revoked token", {{"X-API-TOKEN", revoked.toUtf8()}}},
    };
    for (const auto& [method, path] : endpoints) {
        for (const auto& [name, headers] : credentials) {
            // Every endpoint gets the same small JSON body, GETs included, so a refusal comes from
            // the token and not from the body.
            const HttpResult answer = http().send(method, QString::fromLatin1(path), "{\"data\":[]}", headers);
            EXPECT_EQ(answer.status, 200) << path << ", " << name;
            // Refusals come as HTTP 200 with status invalid_token, not as an HTTP error.
            EXPECT_EQ(answer.json()["status"], "invalid_token") << path << ", " << name;
        }
    }
    // Revoking one token leaves the merchant's other sessions alone.
    EXPECT_EQ(apiGet(QStringLiteral("/get_caissiers_plivane.php?user_id=1")).json()["status"], "success");
}

TEST_F(SignInTest, RevokingAMerchantsTokensEndsEverySessionOfIt)
{
    const std::string token = signIn(usdEmail, demoPassword).json()["api_token"];
    // Revoking by user_id ends every token of merchant 2, at least the one just made.
    EXPECT_GE(admin("POST", QStringLiteral("/__admin/tokens/revoke"), {{"user_id", 2}})["revoked"].get<int>(), 1);
    // The program-wide cache may hold a token of merchant 2 revoked here, so later tokenOf() calls
    // must sign in again.
    forgetCachedTokens();
    const HttpResult answer = http().get(QStringLiteral("/api/get_products_plivane.php?user_id=2"),
                                         {{"X-API-TOKEN", QByteArray::fromStdString(token)}});
    EXPECT_EQ(answer.json()["status"], "invalid_token");
    // Merchant 1's sessions stay valid.
    EXPECT_EQ(apiGet(QStringLiteral("/get_products_plivane.php?user_id=1")).json()["status"], "success");
}

TEST_F(SignInTest, UnknownPathsAndWrongMethodsAreRefused)
{
    EXPECT_EQ(http().get(QStringLiteral("/api/unknown.php"), withToken()).status, 404);
    // GET on a POST-only route is 405, and so is GET on the sign-in route, even without a token.
    EXPECT_EQ(http().get(QStringLiteral("/api/sync_sales.php"), withToken()).status, 405);
    EXPECT_EQ(http().get(QStringLiteral("/api/api_login.php")).status, 405);
    // A missing upload file is a 404 too.
    EXPECT_EQ(http().get(QStringLiteral("/uploads/products/none.png")).status, 404);
}

} // namespace
