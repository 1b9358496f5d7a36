// The catalogue and cashier downloads against the demo back office: full then incremental downloads,
// images kept once, the marker, an invalid session, every failure text and the settings rules.

#include "database/db_helper.h"
#include "platform/picture_folder.h"
#include "platform/platform.h"
#include "platform/secret_protection.h"
#include "platform/session.h"
#include "screens/auth/login_page_state.h"
#include "services/caissier_service.h"
#include "services/debug_log_service.h"
#include "services/product_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/file_size_limit.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// Registers the shared back-office environment with GoogleTest, which owns it. The pointer only
// forces the call at static initialisation.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

// Fixture for a demo merchant who is signed in: a real token from the server, stored as the
// session, with user 1's database open.
struct Download {
    Download()
    {
        // The server is shared by the whole run; reset clears earlier faults, requests and admin
        // changes before signing in again.
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        // signInDemo returns a token the server really issued, so the download's token header is
        // accepted.
        token = server.signInDemo();
        session::storeApiToken(token);
        DBHelper::instance().initForUser(1);
    }

    // Runs the download; its error text, or "" when it succeeded.
    QString sync()
    {
        // Only AppError is turned into text. Any other exception escapes and fails the test.
        try {
            awaitTask(ProductService::syncProducts(1));
        } catch (const AppError& error) {
            return error.message();
        }
        return {};
    }
    // Captures standard output only around the download, so the diagnostic lines can be checked.
    QString syncCapturingConsole(QString* console)
    {
        ::testing::internal::CaptureStdout();
        const QString error = sync();
        *console = QString::fromStdString(::testing::internal::GetCapturedStdout());
        return error;
    }
    // The next catalogue answer is exactly `body`.
    void answerCatalogueWith(const std::string& body, const char* contentType = "application/json; charset=utf-8",
                             int status = 200)
    {
        // The count of 1 makes this canned body answer only the next catalogue request.
        server.addFault({{"kind", "canned"}, {"endpoint", "get_products_plivane.php"}, {"count", 1},
                         {"http_status", status}, {"content_type", contentType}, {"body", body}});
    }
    void answerCashiersWith(const std::string& body, const char* contentType = "application/json; charset=utf-8")
    {
        server.addFault({{"kind", "canned"}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 1},
                         {"http_status", 200}, {"content_type", contentType}, {"body", body}});
    }
    // Another merchant signs in on this till: its session in place of this one, its database open.
    void signInAsAnotherMerchant()
    {
        // Runs from a timer while a download waits. It empties the preferences, keeps only the
        // other merchant's user id and token, and opens that merchant's database.
        qint64 otherUserId = 0;
        const QString otherToken = server.signIn(BackofficeServer::etoileEmail, &otherUserId);
        PreferencesStore& prefs = platform.preferences();
        prefs.clear();
        prefs.setInt(session::kUserIdKey, otherUserId);
        session::storeApiToken(otherToken);
        DBHelper::instance().initForUser(otherUserId);
    }
    // Always the database currently open, so after a switch the counts read the second merchant's
    // database.
    SqliteDatabase& db() { return DBHelper::instance().database(); }
    // A result that is not an integer gives -1, which no COUNT(*) can return, so it never looks
    // like an empty table.
    qint64 count(const char* sql) { return db().queryValue(QString::fromUtf8(sql)).integer().value_or(-1); }
    std::optional<QString> marker() { return platform.preferences().getString(ProductService::kMarkerKey); }
    QString pictures() { return picture_folder::path(); }

    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
    QString token;
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which never equal the expected contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CatalogueDownloadTest, FullThenIncrementalDownloadWithDeletionsAndImagesFetchedOnce)
{
    Download d;
    QString console;
    ASSERT_EQ(d.syncCapturingConsole(&console), "");

    // The last recorded catalogue request shows what this download sent.
    const json first = d.server.requests("get_products_plivane.php").back();
    EXPECT_EQ(first["query"], "user_id=1") << "no marker yet: a full download";
    EXPECT_EQ(first["headers"]["X-API-TOKEN"], d.token.toStdString());
    EXPECT_EQ(first["headers"]["Accept"], "application/json");
    // Products are counted for user 1 only, so rows filed under another user would not be counted.
    const qint64 stored = d.count("SELECT COUNT(*) FROM produits WHERE user_id = 1");
    EXPECT_GT(stored, 50);
    EXPECT_TRUE(console.contains("=== DIAGNOSTIC SYNC PRODUITS ===\nURL appelée : " + d.server.siteRoot()
                                 + "/api/get_products_plivane.php?user_id=1\n"));
    // The full answer also lists the products deleted earlier in the back office.
    EXPECT_TRUE(console.contains(QStringLiteral("Produits sync OK : %1 maj, 3 supprimé(s) (complète)\n").arg(stored)))
        << console.toStdString();

    PreferencesStore& prefs = d.platform.preferences();
    // The catalogue answer also carries the company details, VAT, activity mode and currency,
    // which the download stores next to the products.
    EXPECT_EQ(prefs.getString("company_name"), "Snack-Bar Le Baobab Doré");
    EXPECT_EQ(prefs.getString("company_address"), "12, avenue du Commerce, Gombe, Kinshasa");
    EXPECT_EQ(prefs.getString("phone"), "+243 810 000 001");
    // The logo is downloaded into the picture folder, and its local path is what the preference
    // keeps.
    EXPECT_EQ(prefs.getString("company_logo"), d.pictures() + "/logo-baobab-dore.png");
    EXPECT_TRUE(QFile::exists(d.pictures() + "/logo-baobab-dore.png"));
    EXPECT_EQ(prefs.getBool("tva_enabled"), true);
    EXPECT_EQ(prefs.getDouble("tva_rate"), 16.0);
    EXPECT_EQ(prefs.getString("mode_activite"), "automatique");
    const std::optional<SqlRow> currency = DBHelper::instance().getCurrencySettings(1);
    ASSERT_TRUE(currency);
    EXPECT_EQ((*currency)["currency_code"].text(), "CDF");
    EXPECT_EQ((*currency)["usd_exchange_rate"].real(), 2850.0);
    // The marker must be present and not empty after a full download, because the second download
    // sends it as "since".
    ASSERT_TRUE(d.marker() && !d.marker()->isEmpty());
    const QString fullMarker = *d.marker();

    const std::vector<ProductModel> products = DBHelper::instance().getProducts(1);
    int withImage = 0;
    // A product with a server image must have a local file inside the picture folder; a product
    // without one must have no local path.
    for (const ProductModel& p : products) {
        if (p.image && !p.image->isEmpty()) {
            ++withImage;
            ASSERT_TRUE(p.localImage) << p.nom.toStdString();
            EXPECT_TRUE(QFile::exists(*p.localImage));
            EXPECT_TRUE(p.localImage->startsWith(d.pictures() + "/"));
        } else {
            EXPECT_FALSE(p.localImage);
        }
    }
    EXPECT_GT(withImage, 40);

    // In the back office: product 1 renamed, product 2 deleted, one new product.
    const std::optional<QString> deletedImage = d.db().queryValue("SELECT local_image FROM produits WHERE id = 2").text();
    const QString firstImage = *d.db().queryValue("SELECT local_image FROM produits WHERE id = 1").text();
    // The admin calls change the back office directly: a rename of product 1, a deletion of
    // product 2 and a new product without an id.
    d.server.admin("POST", "/__admin/products", {{"id", 1}, {"nom", "Café serré"}, {"prix_vente", 2500}});
    d.server.admin("POST", "/__admin/products/delete", {{"id", 2}});
    d.server.admin("POST", "/__admin/products", {{"nom", "Nouveau"}, {"prix_vente", 100}});
    // Clearing the recorded requests lets the ".png" check below count only the second download.
    d.server.admin("DELETE", "/__admin/requests");
    // A cached picture is never downloaded again, even when the server's file changed.
    QFile stale(firstImage);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();

    ASSERT_EQ(d.syncCapturingConsole(&console), "");
    const json second = d.server.requests("get_products_plivane.php").back();
    // The marker is percent-encoded, except for the characters listed in QUrl::toPercentEncoding's
    // exclude argument.
    EXPECT_EQ(second["query"], ("user_id=1&since=" + QUrl::toPercentEncoding(fullMarker, "!*'()")).toStdString());
    // Worked count: the renamed and the new product make 2 updates, and product 2 makes 1
    // deletion.
    EXPECT_TRUE(console.contains("Produits sync OK : 2 maj, 1 supprimé(s) (incrémentale)\n")) << console.toStdString();
    EXPECT_TRUE(d.server.requests(".png").empty()) << "no picture fetched again";
    EXPECT_EQ(contentsOf(firstImage), "stale");
    EXPECT_EQ(d.db().queryValue("SELECT nom FROM produits WHERE id = 1").text(), "Café serré");
    // The renamed product keeps the same local path, and the file still holds "stale".
    EXPECT_EQ(d.db().queryValue("SELECT local_image FROM produits WHERE id = 1").text(), firstImage);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits WHERE id = 2"), 0);
    ASSERT_TRUE(deletedImage);
    EXPECT_FALSE(QFile::exists(*deletedImage)) << "a deleted product's picture goes with it";
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits WHERE nom = 'Nouveau'"), 1);
    // The marker moves on with each successful download.
    EXPECT_NE(d.marker(), fullMarker);

    // The token reached neither log.
    EXPECT_FALSE(console.contains(d.token));
    EXPECT_FALSE(DebugLogService::getLogs().join("\n").contains(d.token));
}

// Another merchant signs in while the download waits: nothing of the first merchant may land in the
// second one's database or preferences (its marker would then skip older products for good).
TEST(CatalogueDownloadTest, ASessionChangeDuringTheDownloadWritesNothingIntoTheNextMerchantsFiles)
{
    // Each case holds back a different request and switches merchant at a different moment.
    struct Case {
        const char* name;
        json slowFault;
        std::function<bool(Download&)> momentToSwitch;
    };
    // The first case switches on the first poll while the catalogue answer is held 0.4 s. The
    // second waits until the logo preference is written, so settings were already stored and seven
    // pictures are held back.
    const Case cases[] = {
        {"while the catalogue request waits",
         {{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", "get_products_plivane.php"}, {"count", 1}},
         [](Download&) { return true; }},
        {"while the product pictures download",
         {{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", ".png"}, {"count", 7}},
         [](Download& d) { return d.platform.preferences().contains("company_logo"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        d.server.addFault(c.slowFault);
        bool switched = false;
        QTimer poll;
        // Polls every 5 ms and switches only once: switched blocks every later tick.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (switched || !c.momentToSwitch(d))
                return;
            switched = true;
            d.signInAsAnotherMerchant();
        });
        poll.start(5);

        // The first merchant's download ends with the session-changed error.
        EXPECT_EQ(d.sync(), "Session changée pendant l'opération.");
        ASSERT_TRUE(switched);
        PreferencesStore& prefs = d.platform.preferences();
        // Only the two keys the switch wrote may remain: no marker, no company details, not even
        // the logo written before the switch.
        EXPECT_EQ(prefs.keys(), QStringList({"api_token", "user_id"})) << prefs.keys().join(", ").toStdString();
        // These counts read the second merchant's database, where nothing of the first merchant's
        // catalogue, currency or activity may appear.
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits"), 0);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM parametres_devise"), 0);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM parametres_activite"), 0);
    }
}

TEST(CatalogueDownloadTest, TheMarkerStaysWhenAProductWriteFails)
{
    Download d;
    ASSERT_EQ(d.sync(), "");
    const std::optional<QString> marker = d.marker();
    // Two products are renamed, and the trigger refuses to insert id 5 with a chosen message.
    d.server.admin("POST", "/__admin/products", {{"id", 5}, {"nom", "Renommé"}, {"prix_vente", 10}});
    d.server.admin("POST", "/__admin/products", {{"id", 6}, {"nom", "Aussi renommé"}, {"prix_vente", 10}});
    d.db().execute("CREATE TRIGGER refuse_5 BEFORE INSERT ON produits WHEN NEW.id = 5 BEGIN SELECT RAISE(ABORT, 'disque plein'); END");

    // The error text carries SQLite's message, so the cause of the write failure reaches the
    // caller.
    EXPECT_TRUE(d.sync().contains("disque plein")) << "a store failure is passed on unchanged";
    EXPECT_EQ(d.marker(), marker);
    // SQLite's LIKE ignores ASCII case, so the pattern matches both new names; neither is stored
    // because the write is undone as a whole.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits WHERE nom LIKE '%renommé'"), 0) << "all products or none";

    d.db().execute("DROP TRIGGER refuse_5");
    ASSERT_EQ(d.sync(), "");
    // Since the marker did not move, the next download asks again from the old one, and both
    // renames arrive.
    EXPECT_EQ(d.server.requests("get_products_plivane.php").back()["query"],
              ("user_id=1&since=" + QUrl::toPercentEncoding(*marker, "!*'()")).toStdString())
        << "the next download asks again from the old marker";
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits WHERE nom LIKE '%renommé'"), 2);
}

TEST(CatalogueDownloadTest, AnInvalidSessionEmptiesThePreferencesStoreButTheMachinesPrinter)
{
    // A session can end in two ways: the server revokes the token, or the catalogue answers with
    // the "unauthorized" status.
    for (const char* how : {"revoked token", "unauthorized"}) {
        SCOPED_TRACE(how);
        Download d;
        PreferencesStore& prefs = d.platform.preferences();
        // Drafts, table mode, the marker and the printer settings are stored first, to show which
        // keys survive.
        prefs.setString("table_drafts_1", "[{\"table\": 4}]");
        prefs.setBool("tables_mode_enabled_1", true);
        prefs.setString(ProductService::kMarkerKey, "2025-01-01 00:00:00");
        prefs.setString("usb_printer_name", "POS-80");
        prefs.setInt("usb_printer_width_mm", 80);
        DebugLogService::log("avant");
        if (std::string(how) == "unauthorized")
            d.answerCatalogueWith(R"({"status": "unauthorized"})");
        else
            d.server.admin("POST", "/__admin/tokens/revoke", {{"token", d.token.toStdString()}});

        EXPECT_EQ(d.sync(), "Session invalide");
        // Every key goes, table drafts included; only the USB printer's name and width remain.
        EXPECT_EQ(prefs.keys(), QStringList({"usb_printer_name", "usb_printer_width_mm"}));
        // The next sign-in screen built shows the session message.
        EXPECT_EQ(LoginPageState().message(), "Session invalide, reconnectez-vous.")
            << "the sign-in screen that follows says why";
    }
}

// A token kept in a form this machine cannot open (another Windows user, a lost key) is a session that
// cannot be used: it ends like a refused one, the table orders kept, and the sign-in screen says so.
TEST(CatalogueDownloadTest, AnUnreadableTokenEndsTheSessionAndTheSignInScreenSaysWhy)
{
    Download d;
    PreferencesStore& prefs = d.platform.preferences();
    prefs.setString("table_drafts_1", "[{\"table\": 4}]");
    prefs.setString("company_name", "Snack");
    // The protection marker followed by content that cannot be opened makes a token that reads as
    // absent.
    prefs.setString(session::kApiTokenKey, SecretProtection::kMarker + "secretbox:AAAA");
    // Requests are cleared so the check below proves this download sent none.
    d.server.admin("DELETE", "/__admin/requests");

    EXPECT_EQ(d.sync(), "Session invalide");
    // Unlike a refused session, this one keeps the table drafts, while other keys such as the
    // company name go.
    EXPECT_EQ(prefs.keys(), QStringList({"table_drafts_1"}));
    EXPECT_TRUE(d.server.requests("get_products_plivane.php").empty()) << "no request without a token";
    EXPECT_EQ(LoginPageState().message(), "Session invalide, reconnectez-vous.");
    // Only the first sign-in screen built after the failure shows the message.
    EXPECT_EQ(LoginPageState().message(), std::nullopt) << "said once";
}

TEST(CatalogueDownloadTest, EachFailureHasItsTextAndKeepsTheMarker)
{
    struct Case {
        const char* name;
        std::function<void(Download&)> arrange;
        // The four JSON parse failures carry the parser's text after the prefix, so only the
        // prefix is compared.
        QString text;         // the error text, or its beginning when `prefix`
        bool prefix = false;
    };
    const Case cases[] = {
        {"no token", [](Download& d) { d.platform.preferences().remove(session::kApiTokenKey); }, "Token manquant"},
        {"status 500", [](Download& d) { d.server.addFault({{"kind", "status"}, {"endpoint", "get_products_plivane.php"}, {"count", 1}}); },
         "Erreur serveur : HTTP 500"},
        {"HTML page", [](Download& d) { d.server.addFault({{"kind", "html"}, {"endpoint", "get_products_plivane.php"}, {"count", 1}}); },
         "Réponse JSON invalide : ", true},
        {"Latin-1 bytes", [](Download& d) { d.server.addFault({{"kind", "latin1_charset"}, {"endpoint", "get_products_plivane.php"}, {"count", 1}}); },
         "Réponse JSON invalide : ", true},
        {"not an object", [](Download& d) { d.answerCatalogueWith("[1, 2]"); }, "Format de réponse API invalide"},
        {"refusal", [](Download& d) { d.answerCatalogueWith(R"({"status": "error", "message": "Compte suspendu"})"); },
         "Erreur API : error"},
        {"no status", [](Download& d) { d.answerCatalogueWith(R"({"products": []})"); }, "Erreur API : inconnue"},
        {"products not a list", [](Download& d) { d.answerCatalogueWith(R"({"status": "success", "products": {}})"); },
         "La réponse API ne contient pas une liste de produits valide."},
        {"a product not an object",
         [](Download& d) { d.answerCatalogueWith(R"({"status": "success", "server_time": "t2", "products": [{"id": 1, "nom": "a"}, 5]})"); },
         "Produit reçu dans un format invalide."},
    };
    // Each case runs on a fresh Download, with no marker and no products stored yet.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d;
        c.arrange(d);
        const QString error = d.sync();
        if (c.prefix)
            EXPECT_TRUE(error.startsWith(c.text)) << error.toStdString();
        else
            EXPECT_EQ(error, c.text);
        // Whatever the failure, no marker is written and no product is stored, not even the valid
        // first product of the last case.
        EXPECT_EQ(d.marker(), std::nullopt);
        EXPECT_EQ(d.count("SELECT COUNT(*) FROM produits"), 0);
    }
}

TEST(CatalogueDownloadTest, SettingsFollowTheirRulesAndNeverFailTheDownload)
{
    Download d;
    PreferencesStore& prefs = d.platform.preferences();
    // The VAT settings and the USD currency are stored first, so each answer shows what it
    // overwrites or keeps.
    prefs.setDouble("tva_rate", 18.0);
    prefs.setBool("tva_enabled", true);
    DBHelper::instance().saveCurrencySettings("USD", "before", 1, 2000);

    // The euro's code, no VAT rate, VAT switched on by the text "1", a mode with spaces and capitals.
    d.answerCatalogueWith(R"({"status": "success", "server_time": "t1", "currency_code": "EUR", "usd_exchange_rate": 2800,
                              "tva_enabled": "1", "mode_activite": " Manuel ", "products": []})");
    QString console;
    ASSERT_EQ(d.syncCapturingConsole(&console), "");
    EXPECT_TRUE(console.contains("Devise reçue invalide : EUR. Valeurs locales conservées.")) << console.toStdString();
    EXPECT_EQ((*DBHelper::instance().getCurrencySettings(1))["currency_code"].text(), "USD");
    EXPECT_EQ(prefs.getDouble("tva_rate"), 18.0) << "a missing rate keeps the stored one";
    EXPECT_EQ(prefs.getBool("tva_enabled"), true);
    EXPECT_EQ(prefs.getString("company_name"), "BRINDOVEL");
    EXPECT_EQ(prefs.getString("phone"), "");
    EXPECT_EQ(prefs.getString("mode_activite"), "manuel");
    // The activity setting is stamped with the answer's server time, which also becomes the
    // marker.
    EXPECT_EQ(d.db().queryValue("SELECT updated_at FROM parametres_activite WHERE user_id = 1").text(), "t1");
    EXPECT_EQ(d.marker(), "t1");

    // No VAT switch at all turns VAT off; a rate given as text is read; a zero exchange rate is refused.
    d.answerCatalogueWith(R"({"status": "success", "tva_rate": "5.5", "currency_code": "cdf", "usd_exchange_rate": "0",
                              "company_name": 42, "products": []})");
    ASSERT_EQ(d.syncCapturingConsole(&console), "");
    EXPECT_EQ(prefs.getBool("tva_enabled"), false);
    EXPECT_EQ(prefs.getDouble("tva_rate"), 5.5);
    EXPECT_EQ(prefs.getString("company_name"), "42");
    EXPECT_TRUE(console.contains("Taux de change invalide reçu de l'API. Valeurs locales conservées."));
    EXPECT_TRUE(console.contains("Mode d'activité absent de l'API : conservation des valeurs locales."));
    // The marker "t1" stored before makes this download incremental.
    EXPECT_TRUE(console.contains("(incrémentale)")) << "a marker was stored before, so the download was incremental";
    EXPECT_EQ(d.marker(), "t1") << "no server time: the marker stays";

    // VAT changed at the till and not yet accepted by the back office is newer than the catalogue's.
    prefs.setBool("settings_pending_sync", true);
    // The pending flag makes the download ignore the catalogue's VAT: it stays off at 5.5 and the
    // flag is kept.
    d.answerCatalogueWith(R"({"status": "success", "tva_enabled": 1, "tva_rate": 16, "products": []})");
    ASSERT_EQ(d.syncCapturingConsole(&console), "");
    EXPECT_EQ(prefs.getBool("tva_enabled"), false);
    EXPECT_EQ(prefs.getDouble("tva_rate"), 5.5);
    EXPECT_EQ(prefs.getBool("settings_pending_sync"), true);
}

TEST(CatalogueDownloadTest, DeletedProductsInEveryFormAndTheTillsOwnLocalPath)
{
    Download d;
    // Four local products, so each form of deletion in the answer has a row to remove.
    DBHelper::instance().insertProducts({ProductModel::fromMap(json{{"id", 1}, {"nom", "a"}}),
                                         ProductModel::fromMap(json{{"id", 2}, {"nom", "b"}}),
                                         ProductModel::fromMap(json{{"id", 3}, {"nom", "c"}}),
                                         ProductModel::fromMap(json{{"id", 5}, {"nom", "e"}})});
    // "1", 1 and true all delete, and the id "2" as text is accepted. Product 4 brings a price as
    // text, a local path and a foreign user id, none of which may be taken as they stand.
    d.answerCatalogueWith(R"({"status": "success", "server_time": "t", "products": [
        {"id": 1, "is_deleted": "1"}, {"id": "2", "is_deleted": 1}, {"id": 3, "is_deleted": true},
        {"id": 5.0, "is_deleted": 1},
        {"id": 4, "nom": "Gardé", "prix_vente": "750", "is_deleted": 0, "local_image": "/etc/passwd", "user_id": 99}]})",
                          "application/json; charset=ISO-8859-1"); // the catalogue is read as UTF-8 whatever it says
    ASSERT_EQ(d.sync(), "");
    // Ids 1, 2 and 3 are removed, but 5.0 is not read as an id, so product 5 stays.
    EXPECT_EQ(d.db().queryValue("SELECT group_concat(id) FROM (SELECT id FROM produits ORDER BY id)").text(), "4,5")
        << "an id sent as a real is skipped";
    const SqlRow kept = d.db().query("SELECT * FROM produits WHERE id = 4").front();
    EXPECT_EQ(kept["nom"].text(), "Gardé");
    // The price "750" is read as the number 750.
    EXPECT_EQ(kept["prix_vente"].real(), 750.0);
    EXPECT_TRUE(kept["local_image"].isNull()) << "only the till's own download sets a local path";
    // The stored user id is the signed-in merchant's, 1, not the 99 sent by the server.
    EXPECT_EQ(kept["user_id"].integer(), 1);
}

TEST(CatalogueDownloadTest, OnlyAWhole2xxAnswerBecomesACachedImage)
{
    Download d;
    const QString path = QStringLiteral("uploads/products/cafe-noir-1.png");
    // Every download of this server path lands at this local path, named after its last segment.
    const QString local = d.pictures() + "/cafe-noir-1.png";
    struct Case {
        const char* name;
        json fault;
        QString consoleLine;
    };
    // A 404, a 503, a 200 carrying an HTML page and a dropped connection must each give no
    // picture.
    const Case failures[] = {
        {"not found", {{"kind", "status"}, {"http_status", 404}}, "DOWNLOAD FAILED (" + path + "): code 404"},
        {"server error", {{"kind", "status"}, {"http_status", 503}}, "DOWNLOAD FAILED (" + path + "): code 503"},
        {"captive portal page", {{"kind", "canned"}, {"http_status", 200}, {"content_type", "text/html"},
                                 {"body", "<html><body>Connectez-vous au Wi-Fi</body></html>"}},
         "DOWNLOAD FAILED (" + path + "): code 200"},
        {"dropped connection", {{"kind", "drop"}}, "ERREUR DOWNLOAD (" + path + "): "},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        json fault = c.fault;
        fault["endpoint"] = ".png";
        // The fault is aimed at ".png", so it answers the picture request.
        d.server.addFault(fault);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(awaitTask(ProductService::downloadImage(path)), std::nullopt);
        const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
        // Failures on the status are logged with the HTTP code, while the dropped connection is
        // logged as an error with its reason.
        EXPECT_TRUE(console.startsWith(c.consoleLine)) << console.toStdString();
        EXPECT_EQ(QDir(d.pictures()).entryList(QDir::Files), QStringList()) << "no file, not even a partial one";
        // Faults are cleared after each case so one case's fault cannot answer the next download.
        d.server.admin("DELETE", "/__admin/faults");
    }
    {
        // A full disk cuts the picture short: the cut file is never renamed into place (a cached picture
        // is never fetched again).
        FileSizeLimit fullDisk(16);
        // The size limit covers this block only; the folder is checked after it closes.
        EXPECT_EQ(awaitTask(ProductService::downloadImage(path)), std::nullopt);
    }
    EXPECT_EQ(QDir(d.pictures()).entryList(QDir::Files), QStringList()) << "a full disk leaves no cut picture";

    // Once nothing stands in the way, the picture is stored and its local path returned; the file
    // starts with the PNG signature.
    EXPECT_EQ(awaitTask(ProductService::downloadImage(path)), local);
    EXPECT_TRUE(contentsOf(local).startsWith("\x89PNG"));
    d.server.admin("DELETE", "/__admin/requests");
    // A different server path ending in the same file name is served from the cached file, with no
    // request at all.
    EXPECT_EQ(awaitTask(ProductService::downloadImage("elsewhere/cafe-noir-1.png")), local) << "same file name, same file";
    EXPECT_TRUE(d.server.requests(".png").empty());
}

TEST(CatalogueDownloadTest, ImageFileNamesComeFromTheLastPathSegment)
{
    // The test platform gives the picture folder its location for this test.
    TestPlatform platform;
    const QString documents = picture_folder::path() + "/";
    // Backslashes also separate segments. Trailing slashes, empty text, "." or "..", and a segment
    // holding a colon give no path.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"uploads/products/a.png", documents + "a.png"},
        {"uploads\\products\\b.png", documents + "b.png"},
        {"c.png", documents + "c.png"},
        {"uploads/", std::nullopt},
        {"", std::nullopt},
        {"uploads/..", std::nullopt},
        {"uploads/.", std::nullopt},
        {"uploads/c:evil.png", std::nullopt},
    };
    for (const auto& [serverPath, local] : cases)
        EXPECT_EQ(ProductService::localImagePath(serverPath), local) << serverPath.toStdString();
}

TEST(CaissierDownloadTest, ASessionChangeDuringTheRequestLeavesTheNextMerchantsListAlone)
{
    Download d;
    // The cashier answer is held 0.4 s and the merchant switches at 50 ms, while the request still
    // waits.
    d.server.addFault({{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 1}});
    QTimer::singleShot(50, [&] { d.signInAsAnotherMerchant(); });
    EXPECT_FALSE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    // The count reads the second merchant's database, which must not receive the demo merchant's
    // cashiers.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM caissiers"), 0) << "the demo merchant's cashiers in the other's database";
}

TEST(CaissierDownloadTest, ReplacesTheListOrLeavesItAsItWas)
{
    Download d;
    CaissierSyncResult result = awaitTask(CaissierService::syncCaissiers(1));
    EXPECT_TRUE(result.replaced);
    // The demo back office has four cashiers for user 1, three of them active.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM caissiers WHERE user_id = 1"), 4);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM caissiers WHERE actif = 1"), 3);
    const json request = d.server.requests("get_caissiers_plivane.php").back();
    EXPECT_EQ(request["query"], "user_id=1");
    EXPECT_EQ(request["headers"]["X-API-TOKEN"], d.token.toStdString());
    // Unlike the catalogue request, the cashier request sends the token but no Accept header.
    EXPECT_FALSE(request["headers"].contains("Accept"));

    // Failures leave the list: an error status, an element that is no object, a refusal, no token.
    d.server.addFault({{"kind", "status"}, {"endpoint", "get_caissiers_plivane.php"}, {"count", 1}});
    // An error status, a list with a non-object element and an "error" status each report no
    // replacement.
    EXPECT_FALSE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    d.answerCashiersWith(R"({"status": "success", "caissiers": [{"id": 1, "nom": "A"}, 7]})");
    EXPECT_FALSE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    d.answerCashiersWith(R"({"status": "error", "caissiers": []})");
    EXPECT_FALSE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    // The four rows from the first download are still there after all three failures.
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM caissiers WHERE user_id = 1"), 4);

    // "actif" as the text "1" is inactive; no charset means Latin-1, so UTF-8 bytes read as two characters.
    d.answerCashiersWith(R"({"status": "success", "caissiers": [{"id": 9, "nom": "André", "actif": "1"}]})",
                         "application/json");
    // The answer is replaced, but "actif" as text is stored as 0. "André" is read as Latin-1, so
    // its two UTF-8 bytes become two characters.
    EXPECT_TRUE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    const SqlRow only = d.db().query("SELECT * FROM caissiers").front();
    EXPECT_EQ(only["nom"].text(), QStringLiteral("AndrÃ©"));
    EXPECT_EQ(only["actif"].integer(), 0);

    // An empty list counts as a success and empties the table.
    d.answerCashiersWith(R"({"status": "success", "caissiers": []})");
    EXPECT_TRUE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    EXPECT_EQ(d.count("SELECT COUNT(*) FROM caissiers"), 0);

    d.platform.preferences().remove(session::kApiTokenKey);
    d.server.admin("DELETE", "/__admin/requests");
    // Without a stored token nothing is replaced and no request is sent.
    EXPECT_FALSE(awaitTask(CaissierService::syncCaissiers(1)).replaced);
    EXPECT_TRUE(d.server.requests("get_caissiers_plivane.php").empty()) << "no token, no request";
}
