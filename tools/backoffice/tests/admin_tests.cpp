// The admin routes: the journal of requests, reset, and settings changed for a test's sake.

#include "support/backoffice_test.h"

namespace {

// The fixture adds nothing to BackofficeTest; it only groups the admin-route tests.
class AdminTest : public BackofficeTest {};

TEST_F(AdminTest, TheJournalHoldsExactlyWhatWasSent)
{
    // The journal is cleared first, so the counts below see only this test's two API requests,
    // whatever earlier tests left behind.
    admin("DELETE", QStringLiteral("/__admin/requests"));
    // The body mixes an integer 5, a float 5.0 and accented text, so the journal's raw body, its
    // base64 copy and its parsed form can each be checked for exact bytes and exact number types.
    const QByteArray body = R"({"data":[],"entier":5,"reel":5.0,"nom":"Thé à la menthe"})";
    http().post(QStringLiteral("/api/sync_sales.php"), body, "application/json",
                {{"X-API-TOKEN", "jeton-de-test"}, {"X-Trace", "un deux"}});
    http().get(QStringLiteral("/api/get_daily_report.php?activity_id=a%20b&caissier_id=2"), withToken());
    admin("GET", QStringLiteral("/__admin/faults")); // admin requests are not journalled

    // The path filter keeps only the sale upload, leaving out the report GET sent after it.
    const Json posts = admin("GET", QStringLiteral("/__admin/requests?path=sync_sales.php"))["requests"];
    ASSERT_EQ(posts.size(), 1u);
    const Json& post = posts[0];
    EXPECT_EQ(post["method"], "POST");
    EXPECT_EQ(post["path"], "/api/sync_sales.php");
    EXPECT_EQ(post["headers"]["X-API-TOKEN"], "jeton-de-test");
    EXPECT_EQ(post["headers"]["X-Trace"], "un deux");
    EXPECT_EQ(post["headers"]["Content-Type"], "application/json");
    EXPECT_EQ(post["body"], body.toStdString());
    // The base64 copy is compared byte for byte, so no text decoding can hide a change in the
    // accented characters.
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(post["body_base64"])), body);
    EXPECT_TRUE(post["body_json"]["entier"].is_number_integer());
    EXPECT_TRUE(post["body_json"]["reel"].is_number_float());

    const Json all = admin("GET", QStringLiteral("/__admin/requests"))["requests"];
    ASSERT_EQ(all.size(), 2u);
    // Entries come back in the order they were received, so the GET sent second is the second
    // entry.
    const Json& get = all[1];
    EXPECT_EQ(get["method"], "GET");
    // The raw query keeps its "%20", while query_params holds the decoded value "a b".
    EXPECT_EQ(get["query"], "activity_id=a%20b&caissier_id=2");
    EXPECT_EQ(get["query_params"], Json({{"activity_id", "a b"}, {"caissier_id", "2"}}));
    EXPECT_EQ(get["body"], "");

    // Asking for entries after the first one's seq leaves only the later GET, hence a count of 1.
    const QString after = QStringLiteral("/__admin/requests?after=%1").arg(all[0]["seq"].get<qint64>());
    EXPECT_EQ(admin("GET", after)["requests"].size(), 1u);
    admin("DELETE", QStringLiteral("/__admin/requests"));
    EXPECT_TRUE(admin("GET", QStringLiteral("/__admin/requests"))["requests"].empty());
}

// A body nested a hundred thousand deep once killed the server when the journal was read back.
TEST_F(AdminTest, ADeeplyNestedBodyIsJournalledWithoutItsParsedForm)
{
    admin("DELETE", QStringLiteral("/__admin/requests"));
    // One hundred thousand "[" then as many "]": the length check below shows that the raw body is
    // kept whole even though its parsed form is dropped to null.
    const QByteArray deep = "{\"data\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    http().post(QStringLiteral("/api/sync_sales.php"), deep, "application/json", withToken());
    const Json requests = admin("GET", QStringLiteral("/__admin/requests?path=sync_sales.php"))["requests"];
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0]["body_json"].is_null());
    EXPECT_EQ(requests[0]["body"].get<std::string>().size(), static_cast<size_t>(deep.size()));
}

TEST_F(AdminTest, ResetBringsBackTheSeedAndEndsEverySession)
{
    // The sale is uploaded before the reset, so the failed details lookup at the end shows that
    // the reset removed it.
    const Json sale = saleEntry({});
    // The token is taken before the reset; after the reset it must be answered with
    // "invalid_token".
    const HeaderList oldSession = withToken();
    uploadSales({sale});
    admin("POST", QStringLiteral("/__admin/settings"), {{"company_name", "Autre nom"}});
    admin("POST", QStringLiteral("/__admin/products"), {{"nom", "Produit de passage"}, {"prix_vente", 100.0}});
    // The fault names an endpoint that no request here calls, so it changes no answer; it is only
    // there to show that the reset clears faults.
    admin("POST", QStringLiteral("/__admin/faults"), {{"kind", "status"}, {"endpoint", "nothing.php"}});

    resetBackoffice();
    EXPECT_EQ(http().get(QStringLiteral("/api/get_products_plivane.php?user_id=1"), oldSession).json()["status"],
              "invalid_token");
    const Json catalogue = apiGet(QStringLiteral("/get_products_plivane.php?user_id=1")).json();
    EXPECT_EQ(catalogue["company_name"], "Snack-Bar Le Baobab Doré");
    // The count is the seed catalogue's, so the product added above is gone.
    EXPECT_EQ(catalogue["products"].size(), 63u);
    EXPECT_TRUE(admin("GET", QStringLiteral("/__admin/sales"))["sales"].empty());
    EXPECT_TRUE(admin("GET", QStringLiteral("/__admin/faults"))["faults"].empty());
    EXPECT_EQ(apiGet(QStringLiteral("/get_sale_details.php?id_local=") + QString::fromStdString(sale["vente"]["id"]))
                  .json()["status"],
              "error");
}

TEST_F(AdminTest, SettingsTakeOddValuesForTheTillToMeet)
{
    // A zero exchange rate and tva_enabled given as the text "1" are accepted; the catalogue sends
    // tva_enabled back as the number 1.
    admin("POST", QStringLiteral("/__admin/settings"),
          {{"currency_code", "EUR"}, {"usd_exchange_rate", 0.0}, {"tva_enabled", "1"}, {"mode_activite", "hebdomadaire"}});
    const Json catalogue = apiGet(QStringLiteral("/get_products_plivane.php?user_id=1")).json();
    EXPECT_EQ(catalogue["currency_code"], "EUR");
    EXPECT_EQ(catalogue["usd_exchange_rate"], 0.0);
    EXPECT_EQ(catalogue["tva_enabled"], 1);
    EXPECT_EQ(catalogue["mode_activite"], "hebdomadaire");
    // A non-numeric rate is refused with 400, and the activity-mode route refuses the mode value
    // that the settings route accepted just above.
    EXPECT_EQ(http().send("POST", QStringLiteral("/__admin/settings"), R"({"tva_rate":"seize"})").status, 400);
    EXPECT_EQ(http().send("POST", QStringLiteral("/__admin/activity-mode"), R"({"mode":"hebdomadaire"})").status, 400);
    // The reset puts the seed settings back for the tests that follow.
    resetBackoffice();
}

TEST_F(AdminTest, UnknownRoutesAndMethods)
{
    EXPECT_EQ(http().get(QStringLiteral("/__admin/nothing")).status, 404);
    // A known route with the wrong method gives 405, an unknown route gives 404, and deleting a
    // product id that does not exist gives 404.
    EXPECT_EQ(http().send("PUT", QStringLiteral("/__admin/reset")).status, 405);
    EXPECT_EQ(http().send("POST", QStringLiteral("/__admin/products/delete"), R"({"id":999999})").status, 404);
    // The bare admin prefix answers 200 with a listing of the admin routes.
    const HttpResult routes = http().get(QStringLiteral("/__admin/"));
    EXPECT_EQ(routes.status, 200);
    EXPECT_TRUE(routes.body.contains("/__admin/faults"));
}

} // namespace
