// Uploads of sales and closed activities: stored once, whatever the number of times they arrive.

#include "support/backoffice_test.h"

namespace {

// The helpers read back, through the admin routes, what the back office stored for the merchant
// with user_id 1.
class UploadTest : public BackofficeTest {
protected:
    // The stored sales of the demo merchant, by id.
    std::map<std::string, Json> storedSales()
    {
        std::map<std::string, Json> sales;
        const Json stored = admin("GET", QStringLiteral("/__admin/sales?user_id=1"))["sales"];
        // Sales are keyed by id_local, so a second stored row with the same id would replace the
        // first here; duplicates are checked through the upload answers instead.
        for (const Json& sale : stored)
            sales[sale["id_local"]] = sale;
        return sales;
    }

    Json storedActivity(const std::string& id)
    {
        const Json stored = admin("GET", QStringLiteral("/__admin/activities?user_id=1"))["activities"];
        for (const Json& activity : stored) {
            if (activity["activite"]["id"] == id)
                return activity;
        }
        // A null Json when nothing matches, which tests check with is_null().
        return nullptr;
    }

    // userId is a Json so that a test can send it as a string. Closure i gets cashier i + 1, a
    // counted amount of 6500 + i and a gap of -500 + i: with two closures, the counts are 6500 and
    // 6501.
    static Json activityElement(const std::string& id, const Json& userId, int closureCount)
    {
        Json closures = Json::array();
        for (int i = 0; i < closureCount; ++i) {
            closures.push_back({{"id", newId().toStdString()}, {"activity_id", id}, {"user_id", userId},
                                {"caissier_id", i + 1}, {"caissier_nom", "Awa"}, {"date_cloture", nowText().toStdString()},
                                {"total_ventes", 7000.0}, {"nombre_ventes", 1}, {"especes_theoriques", 7000.0},
                                {"especes_comptees", 6500.0 + i}, {"ecart_especes", -500.0 + i},
                                {"total_electronique", 0.0}, {"justification", "Billet abîmé"}, {"synced", 0}});
        }
        return {{"activite", {{"id", id}, {"user_id", userId}, {"date_debut", nowText().toStdString()},
                              {"date_fin", nowText().toStdString()}, {"statut", "cloturee"}, {"total_theorique", 7000.0},
                              {"montant_compte", 6500.0}, {"ecart", -500.0}, {"justification", "Awa: MANQUANT (-500.00)"},
                              {"synced", 0}, {"approved", 0}}},
                {"clotures", std::move(closures)}};
    }
};

TEST_F(UploadTest, ASaleReceivedTwiceIsStoredOnceAndAcknowledgedBothTimes)
{
    const Json first = saleEntry({});
    // This sale carries VAT; its stored tva_amount of 1120 is checked below.
    const Json second = saleEntry({.vat = true});
    const std::string firstId = first["vente"]["id"];
    const std::string secondId = second["vente"]["id"];

    const Json answer = uploadSales({first, second}).json();
    EXPECT_EQ(answer["status"], "success");
    EXPECT_EQ(answer["inserted"], 2);
    EXPECT_EQ(answer["sale_ids"], Json::array({firstId, secondId}));

    // The till resends the batch (it did not hear the answer), one sale altered meanwhile.
    Json altered = first;
    // A total of 1.0 shows whether the resend replaced the stored copy.
    altered["vente"]["total"] = 1.0;
    const Json again = uploadSales({altered, second}).json();
    EXPECT_EQ(again["status"], "success");
    EXPECT_EQ(again["inserted"], 0);
    // Both ids come back as duplicates, so the till can mark both sales as sent.
    EXPECT_EQ(again["duplicates"], Json::array({firstId, secondId}));

    const std::map<std::string, Json> stored = storedSales();
    ASSERT_EQ(stored.count(firstId), 1u);
    const Json& vente = stored.at(firstId)["vente"];
    EXPECT_EQ(vente["total"], 7000.0);       // the first copy stays
    // The stored types are checked as well as the values: the total is a float and synced an
    // integer.
    EXPECT_TRUE(vente["total"].is_number_float());
    EXPECT_TRUE(vente["synced"].is_number_integer());
    EXPECT_EQ(stored.at(secondId)["vente"]["tva_amount"], 1120.0);
    const Json details = apiGet(QStringLiteral("/get_sale_details.php?id_local=") + QString::fromStdString(firstId)).json();
    // The sale's lines, read through the API, number one after two uploads.
    EXPECT_EQ(details["items"].size(), 1u); // lines are not stored twice either
}

TEST_F(UploadTest, ABatchWithOneBadSaleStoresNothing)
{
    const Json good = saleEntry({});
    Json withoutId = saleEntry({});
    withoutId["vente"].erase("id");
    Json otherMerchant = saleEntry({});
    otherMerchant["vente"]["user_id"] = 2;
    Json withoutItems = saleEntry({});
    withoutItems.erase("items");

    // Each bad entry shares a batch with the same good sale, so the 400 answer must also keep the
    // good sale out.
    for (const Json& bad : {withoutId, otherMerchant, withoutItems}) {
        const HttpResult answer = uploadSales({good, bad});
        EXPECT_EQ(answer.status, 400) << bad.dump();
        EXPECT_EQ(answer.json()["status"], "error");
        EXPECT_FALSE(answer.json()["message"].get<std::string>().empty());
    }
    // The good sale was sent three times, yet it is never stored.
    EXPECT_EQ(storedSales().count(good["vente"]["id"]), 0u);

    // Bodies with no usable data list: text that is not JSON, data as an object, and a bare array.
    for (const char* body : {"not json", "{\"data\": {}}", "[]"}) {
        const HttpResult answer = http().post(QStringLiteral("/api/sync_sales.php"), body, "application/json", withToken());
        EXPECT_EQ(answer.status, 400) << body;
        EXPECT_EQ(answer.json()["status"], "error") << body;
    }
}

TEST_F(UploadTest, TheActivityAnswerListsTheIdsItAccepted)
{
    const std::string kept = newId().toStdString();
    const std::string alsoKept = newId().toStdString();
    const std::string otherMerchants = newId().toStdString();
    Json withoutId = activityElement("", 1, 1);
    Json badClosure = activityElement(newId().toStdString(), 1, 1);
    badClosure["clotures"][0].erase("id");

    const Json body = {{"data", Json::array({activityElement(kept, 1, 2), withoutId, activityElement(otherMerchants, 2, 1),
                                             badClosure, activityElement(alsoKept, "1", 0)})}};
    const Json answer = apiPost(QStringLiteral("/sync_activities.php"), body).json();
    EXPECT_EQ(answer["status"], "success");
    EXPECT_EQ(answer["activity_ids"], Json::array({kept, alsoKept}));
    EXPECT_EQ(storedActivity(kept)["clotures"].size(), 2u);
    // The activity of merchant 2 is not stored.
    EXPECT_TRUE(storedActivity(otherMerchants).is_null());

    // Sent again with one count changed: accepted again, and the later version is kept.
    Json resent = activityElement(kept, 1, 1);
    resent["clotures"][0]["especes_comptees"] = 7000.0;
    const Json again = apiPost(QStringLiteral("/sync_activities.php"), {{"data", Json::array({resent})}}).json();
    EXPECT_EQ(again["activity_ids"], Json::array({kept}));
    const Json stored = storedActivity(kept);
    // The resend has one closure, and it replaces the two stored before.
    ASSERT_EQ(stored["clotures"].size(), 1u);
    EXPECT_EQ(stored["clotures"][0]["especes_comptees"], 7000.0);
    EXPECT_EQ(stored["activite"]["justification"], "Awa: MANQUANT (-500.00)");

    // A body without data is refused with 400.
    EXPECT_EQ(apiPost(QStringLiteral("/sync_activities.php"), {{"nothing", 1}}).status, 400);
}

} // namespace
