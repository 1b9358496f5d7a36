// The catalogue download (full and incremental), the pictures, the cashier list and the settings.

#include "support/backoffice_test.h"

#include <QCryptographicHash>
#include <QImage>
#include <QSet>
#include <QUrl>

namespace {

// The helpers below read the catalogue for a merchant, build an incremental query from an earlier
// answer, and find products whatever form their id takes.
class CatalogueTest : public BackofficeTest {
protected:
    // A non-200 answer is reported together with its body but is still parsed, so the caller can
    // check its "status" too.
    Json catalogue(const QString& query = QStringLiteral("?user_id=1"), const QString& email = demoEmail)
    {
        const HttpResult answer = apiGet(QStringLiteral("/get_products_plivane.php") + query, email);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return answer.json();
    }

    // The marker is the earlier answer's server_time; it is percent-encoded because a stamp holds
    // a space and colons, so its space is sent as "%20".
    static QString sinceQuery(const Json& answer)
    {
        const QString marker = QString::fromStdString(answer["server_time"].get<std::string>());
        return QStringLiteral("?user_id=1&since=") + QString::fromLatin1(QUrl::toPercentEncoding(marker));
    }

    // Ids may arrive as integers or as decimal text, so both forms are compared; the pointer
    // returned points into `answer` and is valid only while `answer` lives.
    static const Json* productWithId(const Json& answer, qint64 id)
    {
        for (const Json& product : answer["products"]) {
            const Json& value = product["id"];
            if ((value.is_number_integer() && value.get<qint64>() == id) ||
                (value.is_string() && value.get<std::string>() == std::to_string(id)))
                return &product;
        }
        return nullptr;
    }
};

// Only 1, true and "1" count as deleted; a missing field (read as null), 0, false, "0" or any
// other value counts as live.
bool markedDeleted(const Json& product)
{
    const Json mark = product.value("is_deleted", Json());
    return mark == Json(1) || mark == Json(true) || mark == Json("1");
}

TEST_F(CatalogueTest, FullDownloadCarriesTheMerchantAndEveryProductForm)
{
    // The reset undoes product changes made by earlier tests, so the counts below are the seed's
    // own.
    resetBackoffice();
    const Json answer = catalogue();
    EXPECT_EQ(answer["status"], "success");
    EXPECT_EQ(answer["company_name"], "Snack-Bar Le Baobab Doré");
    EXPECT_EQ(answer["company_address"], "12, avenue du Commerce, Gombe, Kinshasa");
    EXPECT_FALSE(answer["phone"].get<std::string>().empty());
    EXPECT_EQ(answer["company_logo"], "uploads/logos/logo-baobab-dore.png");
    EXPECT_EQ(answer["tva_enabled"], 1);
    EXPECT_TRUE(answer["tva_rate"].is_number_float());
    EXPECT_EQ(answer["tva_rate"], 16.0);
    EXPECT_EQ(answer["currency_code"], "CDF");
    EXPECT_TRUE(answer["usd_exchange_rate"].is_number_float());
    EXPECT_GT(answer["usd_exchange_rate"].get<double>(), 0);
    EXPECT_EQ(answer["mode_activite"], "automatique");
    EXPECT_TRUE(answer["server_time"].is_string());

    QSet<QString> categories;
    QSet<QString> deletionForms;
    QSet<QString> liveForms;
    int live = 0;
    int withoutCategory = 0;
    int numbersAsText = 0;
    int withoutImage = 0;
    bool accents = false;
    for (const Json& product : answer["products"]) {
        const QString name = QString::fromStdString(product["nom"].get<std::string>());
        // Code points 0xE9 and 0xE8 are é and è; at least one product name must carry one of them.
        accents = accents || name.contains(QChar(0xE9)) || name.contains(QChar(0xE8));
        // dump() keeps 1, true and "1" apart as distinct strings, and a missing field is recorded
        // as "absent".
        const std::string form = product.contains("is_deleted") ? product["is_deleted"].dump() : "absent";
        if (markedDeleted(product)) {
            deletionForms.insert(QString::fromStdString(form));
            continue;
        }
        ++live;
        liveForms.insert(QString::fromStdString(form));
        if (product["categorie"].is_null())
            ++withoutCategory;
        else
            categories.insert(QString::fromStdString(product["categorie"].get<std::string>()));
        if (product["prix_vente"].is_string())
            ++numbersAsText;
        if (!product["image"].is_string() || product["image"].get<std::string>().empty())
            ++withoutImage;
    }
    EXPECT_GE(live, 55);
    EXPECT_GE(categories.size(), 5);
    // Exactly one live product has a null category; every other live product adds its category to
    // the set.
    EXPECT_EQ(withoutCategory, 1);
    EXPECT_TRUE(accents);
    EXPECT_GT(numbersAsText, 0);
    EXPECT_EQ(withoutImage, 2); // one null, one empty
    // The seed uses every deletion form and every live form at least once, so a till must accept
    // all of them.
    EXPECT_EQ(deletionForms, (QSet<QString>{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("\"1\"")}));
    EXPECT_EQ(liveForms, (QSet<QString>{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("\"0\""),
                                        QStringLiteral("absent")}));
}

TEST_F(CatalogueTest, IncrementalDownloadSendsOnlyWhatChangedAfterTheMarker)
{
    admin("POST", QStringLiteral("/__admin/products"), {{"id", 3}}); // live again, whatever ran before
    const Json full = catalogue();
    // Three changes are made after the marker: a price change, a new product and a deletion. That
    // is why exactly three products come back below.
    admin("POST", QStringLiteral("/__admin/products"), {{"id", 2}, {"prix_vente", 2750.0}});
    const Json added = admin("POST", QStringLiteral("/__admin/products"),
                             {{"nom", "Jus de tamarin"}, {"categorie", "Boissons fraîches"}, {"prix_vente", 2500.0},
                              {"image", "uploads/products/jus-de-tamarin.png"}})["product"];
    admin("POST", QStringLiteral("/__admin/products/delete"), {{"id", 3}});

    const Json since = catalogue(sinceQuery(full));
    EXPECT_EQ(since["status"], "success");
    // The deleted product is still sent, carrying its deletion mark, so a till can remove its
    // copy.
    ASSERT_EQ(since["products"].size(), 3u) << since["products"].dump();
    ASSERT_NE(productWithId(since, 2), nullptr);
    EXPECT_EQ((*productWithId(since, 2))["prix_vente"], 2750.0);
    EXPECT_FALSE(markedDeleted(*productWithId(since, 2)));
    ASSERT_NE(productWithId(since, added["id"].get<qint64>()), nullptr);
    ASSERT_NE(productWithId(since, 3), nullptr);
    EXPECT_TRUE(markedDeleted(*productWithId(since, 3)));
    // The settings come with every answer, incremental or not.
    EXPECT_EQ(since["currency_code"], "CDF");
    EXPECT_EQ(since["full_sync"], false);

    // Nothing changed since the second marker; a "+" for the space reads as a form would.
    const Json nothing = catalogue(sinceQuery(since));
    EXPECT_TRUE(nothing["products"].empty()) << nothing["products"].dump();
    // The stamp is sent unencoded with its space written as "+", and it must still be read as the
    // same marker.
    const QString marker = QString::fromStdString(since["server_time"].get<std::string>()).replace(QLatin1Char(' '), QLatin1Char('+'));
    EXPECT_TRUE(catalogue(QStringLiteral("?user_id=1&since=") + marker)["products"].empty());
    // The new product's picture is served like the others.
    EXPECT_EQ(http().get(QStringLiteral("/uploads/products/jus-de-tamarin.png")).status, 200);
}

TEST_F(CatalogueTest, CatalogueRefusals)
{
    // A marker that is not a stamp is refused with 400 and a message, not treated as "send
    // everything".
    const HttpResult badMarker = apiGet(QStringLiteral("/get_products_plivane.php?user_id=1&since=yesterday"));
    EXPECT_EQ(badMarker.status, 400);
    EXPECT_EQ(badMarker.json()["status"], "error");
    EXPECT_FALSE(badMarker.json()["message"].get<std::string>().empty());
    // A session used for another merchant's data is not a valid session.
    EXPECT_EQ(catalogue(QStringLiteral("?user_id=2"))["status"], "unauthorized");
    EXPECT_EQ(apiGet(QStringLiteral("/get_caissiers_plivane.php?user_id=2")).json()["status"], "unauthorized");
}

TEST_F(CatalogueTest, EachMerchantGetsItsOwnCatalogueAndSettings)
{
    // The second merchant is read with its own account; product id 1 belongs to the first merchant
    // and must not appear here.
    const Json usd = catalogue(QStringLiteral("?user_id=2"), usdEmail);
    EXPECT_EQ(usd["company_name"], "Épicerie Étoile");
    EXPECT_EQ(usd["currency_code"], "USD");
    EXPECT_EQ(usd["tva_enabled"], 0);
    EXPECT_EQ(usd["products"].size(), 6u);
    EXPECT_EQ(productWithId(usd, 1), nullptr);
    // The second merchant has no cashiers, so the list comes back empty.
    EXPECT_TRUE(apiGet(QStringLiteral("/get_caissiers_plivane.php?user_id=2"), usdEmail).json()["caissiers"].empty());
}

TEST_F(CatalogueTest, PicturesAreServedWithoutToken)
{
    const Json answer = catalogue();
    // Image paths are relative and have no leading slash, so "/" is added before fetching.
    const std::string logoPath = answer["company_logo"];
    const HttpResult logo = http().get(QStringLiteral("/") + QString::fromStdString(logoPath));
    EXPECT_EQ(logo.status, 200);
    EXPECT_EQ(logo.contentType, "image/png");
    EXPECT_FALSE(QImage::fromData(logo.body, "PNG").isNull());

    int served = 0;
    for (const Json& product : answer["products"]) {
        // Products without a picture are skipped, and once three pictures are checked every
        // remaining product is skipped.
        if (!product["image"].is_string() || product["image"].get<std::string>().empty() || served == 3)
            continue;
        const HttpResult image = http().get(QStringLiteral("/") + QString::fromStdString(product["image"]));
        EXPECT_EQ(image.status, 200) << product["image"];
        // Each seed product picture is a 160 by 160 PNG.
        EXPECT_EQ(QImage::fromData(image.body, "PNG").size(), QSize(160, 160));
        ++served;
    }
    EXPECT_EQ(served, 3);
}

TEST_F(CatalogueTest, CashiersCarryTheCodeDigestTheTillChecks)
{
    const Json answer = apiGet(QStringLiteral("/get_caissiers_plivane.php?user_id=1")).json();
    ASSERT_EQ(answer["status"], "success");
    // The expected PIN code for each active cashier; a cashier whose name is not listed here is
    // counted but its digest is not checked.
    const std::pair<const char*, const char*> codes[] = {{"Awa", "1234"}, {"Jean-Baptiste", "5678"}, {"Mireille", "2468"}};
    int active = 0;
    for (const Json& cashier : answer["caissiers"]) {
        EXPECT_TRUE(cashier["id"].is_number_integer());
        // An active cashier is marked 1 or true; any other cashier must be marked exactly 0.
        const bool isActive = cashier["actif"] == Json(1) || cashier["actif"] == Json(true);
        if (!isActive) {
            EXPECT_EQ(cashier["actif"], 0);
            continue;
        }
        ++active;
        for (const auto& [name, code] : codes) {
            if (cashier["nom"] != name)
                continue;
            // The digest is SHA-256 of the code, a "|" and the cashier's salt, written as
            // lowercase hex, the form toHex() gives.
            const QString salted = QString::fromLatin1(code) + QLatin1Char('|') +
                                   QString::fromStdString(cashier["pin_salt"].get<std::string>());
            EXPECT_EQ(cashier["pin_hash"],
                      QCryptographicHash::hash(salted.toUtf8(), QCryptographicHash::Sha256).toHex().toStdString())
                << name;
        }
    }
    EXPECT_EQ(active, 3);
}

TEST_F(CatalogueTest, SettingsUploadChangesTheVatTheCatalogueSends)
{
    // Turning VAT off and setting a non-integer rate of 18.5 are both accepted.
    const Json accepted =
        apiPost(QStringLiteral("/update_settings.php"), {{"user_id", 1}, {"tva_enabled", 0}, {"tva_rate", 18.5}}).json();
    EXPECT_EQ(accepted["status"], "success");
    Json answer = catalogue();
    EXPECT_EQ(answer["tva_enabled"], 0);
    EXPECT_EQ(answer["tva_rate"], 18.5);

    // Each refused body must leave the settings untouched, which the catalogue read after the loop
    // checks.
    const std::pair<const char*, Json> refused[] = {
        {"rate out of range", {{"user_id", 1}, {"tva_enabled", 1}, {"tva_rate", 160.0}}},
        {"rate missing", {{"user_id", 1}, {"tva_enabled", 1}}},
        {"switch not 0 or 1", {{"user_id", 1}, {"tva_enabled", 2}, {"tva_rate", 16.0}}},
    };
    for (const auto& [name, body] : refused) {
        const HttpResult answerToBad = apiPost(QStringLiteral("/update_settings.php"), body);
        EXPECT_EQ(answerToBad.status, 400) << name;
        EXPECT_EQ(answerToBad.json()["status"], "error") << name;
    }
    // The first merchant's session may not change the second merchant's settings.
    EXPECT_EQ(apiPost(QStringLiteral("/update_settings.php"), {{"user_id", 2}, {"tva_enabled", 1}, {"tva_rate", 16.0}})
                  .json()["status"],
              "unauthorized");
    answer = catalogue();
    EXPECT_EQ(answer["tva_enabled"], 0);
    EXPECT_EQ(answer["tva_rate"], 18.5);

    // The seed's VAT is put back for later tests; this answer is not checked.
    apiPost(QStringLiteral("/update_settings.php"), {{"user_id", 1}, {"tva_enabled", 1}, {"tva_rate", 16.0}});
}

TEST_F(CatalogueTest, ActivityModeSwitchesAtRunTime)
{
    // The mode set through the admin route is what the very next catalogue answer reports.
    admin("POST", QStringLiteral("/__admin/activity-mode"), {{"mode", "manuel"}});
    EXPECT_EQ(catalogue()["mode_activite"], "manuel");
    admin("POST", QStringLiteral("/__admin/activity-mode"), {{"mode", "automatique"}});
    EXPECT_EQ(catalogue()["mode_activite"], "automatique");
}

} // namespace
