// The till's real client paths (sign-in, catalogue, cashiers, pictures) against a back office that
// answers badly on purpose: nesting a hundred thousand deep, answers without end, every field of the
// wrong type, bodies cut short, invalid UTF-8, HTML pages with status 200, redirects to another server
// and answers that drip one byte at a time. Whatever comes, the till does not crash, stores nothing
// from the bad answer, stops reading an oversized one while it arrives, and has a French sentence for
// it.

#include "database/db_helper.h"
#include "platform/picture_folder.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/caissier_service.h"
#include "services/product_service.h"
#include "services/sign_in_service.h"
#include "support/await_task.h"
#include "support/hostile_server.h"
#include "support/test_platform.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Answer = HostileServer::Answer;

namespace {

enum class Road { SignIn, Catalogue, Cashiers, Picture };

const char* nameOf(Road road)
{
    switch (road) {
    case Road::SignIn:
        return "sign-in";
    case Road::Catalogue:
        return "catalogue";
    case Road::Cashiers:
        return "cashiers";
    case Road::Picture:
        return "picture";
    }
    return "";
}

QString pathOf(Road road)
{
    switch (road) {
    case Road::SignIn:
        return "/api/api_login.php";
    case Road::Catalogue:
        return "/api/get_products_plivane.php";
    case Road::Cashiers:
        return "/api/get_caissiers_plivane.php";
    case Road::Picture:
        return "/uploads/products/biere.png";
    }
    return {};
}

// Builds an error answer whose message is `depth` opening brackets followed by as many closing
// ones. For example, depth 2 gives {"status": "error", "message": [[]]}. At 100000 the nesting is
// extreme, yet the body is only about 200 KB, which is under the 256 KiB, 1 MiB and 2 MiB byte
// limits set in Till, so it is the depth that gets tested.
QByteArray nested(int depth)
{
    return R"({"status": "error", "message": )" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// An Answer with only its body and content type set; every other field keeps Answer's own
// defaults.
Answer withBody(QByteArray body, QByteArray contentType = "application/json; charset=utf-8")
{
    Answer answer;
    answer.body = std::move(body);
    answer.contentType = std::move(contentType);
    return answer;
}

// 512 MiB (512 << 20 bytes) that the hostile server is asked to send after the body, far beyond
// every byte limit. The later check that fewer than 64 MiB were sent only passes if the till
// stopped reading early.
constexpr qint64 kEndless = 512LL << 20;

// The merchant signed in before the bad answer came; everything here must still be as it was after.
struct Till {
    // The site root points at the hostile server before any service is used. The limits are 1.5 s
    // for sign-in, 2 MiB for the catalogue, 1 MiB for a picture and 256 KiB for any other answer.
    Till()
    {
        platform.setSiteRoot(server.origin());
        BackOfficeLimits limits;
        limits.signIn = 1500ms;
        limits.catalogueBytes = 2 << 20;
        limits.pictureBytes = 1 << 20;
        limits.otherAnswerBytes = 256 << 10;
        platform::backOffice().setLimits(limits);

        PreferencesStore& prefs = platform.preferences();
        prefs.setMany({{session::kUserIdKey, qint64(1)},
                       {QStringLiteral("company_name"), QStringLiteral("Avant")},
                       {ProductService::kMarkerKey, QStringLiteral("m0")},
                       {SignInService::kLocalDeviceIdKey, QStringLiteral("0123456789abcdef0123456789abcdef")}});
        session::storeApiToken("jeton");
        DBHelper::instance().initForUser(1);
        db().execute("INSERT INTO produits (id, nom, prix_vente, user_id) VALUES (1, 'Bière', 1500, 1)");
        db().execute("INSERT INTO caissiers (id, user_id, nom, actif) VALUES (1, 1, 'Awa', 1)");
        // Taken last, after everything the setup wrote, so that any key the bad answer adds or
        // removes makes the later comparison fail.
        before = prefs.keys();
    }
    SqliteDatabase& db() { return DBHelper::instance().database(); }
    // Yields -1 when the query gives no integer, so a broken table fails the comparison with 1
    // instead of passing as some other count.
    qint64 count(const char* sql) { return db().queryValue(QString::fromUtf8(sql)).integer().value_or(-1); }

    // Runs the road; what the user or the caller gets to see of the outcome.
    QString run(Road road)
    {
        // Each road reports differently. Sign-in returns its result's message. The catalogue
        // throws AppError on failure, so success is a fixed "(réussi)" and failure is the error's
        // message. Cashiers only tell whether the stored list was replaced. The picture gives the
        // downloaded value, or "(aucune image)" when there is none.
        switch (road) {
        case Road::SignIn:
            return awaitTask(SignInService::signIn("demo@brindovel.test", "demo1234")).message;
        case Road::Catalogue:
            try {
                awaitTask(ProductService::syncProducts(1));
                return QStringLiteral("(réussi)");
            } catch (const AppError& error) {
                return error.message();
            }
        case Road::Cashiers:
            return awaitTask(CaissierService::syncCaissiers(1)).replaced ? QStringLiteral("remplacée")
                                                                        : QStringLiteral("conservée");
        case Road::Picture:
            return awaitTask(ProductService::downloadImage("uploads/products/biere.png")).value_or("(aucune image)");
        }
        return {};
    }

    // `server` plays the bad back office, while `elsewhere` is only ever a redirect target; its
    // received paths show whether the till followed a redirect.
    HostileServer server;
    HostileServer elsewhere;
    TestPlatform platform;
    QStringList before;
};

struct Case {
    const char* name;
    Road road;
    Answer answer;
    // Compared as a prefix, because messages such as "Réponse JSON invalide : " continue with
    // details that vary.
    QString outcome; // what the user or the caller sees, or its beginning
};

// A 302 to the same road's path on the other server's origin. It needs the Till's own `elsewhere`,
// so redirect rows carry an empty Answer and the loop builds this one per case.
Answer redirectElsewhere(const HostileServer& elsewhere, Road road)
{
    Answer answer;
    answer.status = 302;
    answer.contentType = "text/html";
    answer.headers = {{"Location", (elsewhere.origin() + pathOf(road)).toLatin1()}};
    return answer;
}

// Opens a success answer with a products array that is never closed, then has kEndless more bytes
// sent after it.
Answer endless()
{
    Answer answer = withBody(R"({"status": "success", "products": [)");
    answer.endlessBytes = kEndless;
    return answer;
}

// Announces 500 bytes more than it sends, so the connection ends early. For example, the 30-byte
// sign-in prefix is declared as 530 bytes, and the 8-byte PNG signature as 508.
Answer truncated(QByteArray body)
{
    Answer answer = withBody(std::move(body));
    answer.declaredLength = answer.body.size() + 500;
    return answer;
}

// If each byte waits 20 ms, the roughly 90-byte success body takes about 1.8 s. That is past the
// 1.5 s sign-in limit, so that row expects the timeout sentence even though the body is valid. The
// 40-byte HTML prefix arrives in about 0.8 s and fails as HTML instead.
Answer dripping(QByteArray body, QByteArray contentType = "application/json; charset=utf-8")
{
    Answer answer = withBody(std::move(body), std::move(contentType));
    answer.drip = 20ms;
    return answer;
}

// A login page of the kind a public Wi-Fi shows, sent with status 200 in place of the expected
// JSON.
const QByteArray kHtml = "<html><body><h1>Wi-Fi gratuit</h1><p>Acceptez les conditions.</p></body></html>";
// An error answer whose message is not valid UTF-8. Sign-in and catalogue must treat it as an
// invalid answer rather than pass its text on.
const QByteArray kInvalidUtf8 = "{\"status\": \"error\", \"message\": \"caf\xC3\x28\"}";

} // namespace

TEST(HostileBackOfficeTest, NoBadAnswerCrashesTheTillOrLeavesAnythingBehind)
{
    // Under a success status, every field the sign-in, catalogue and cashier paths read carries a
    // type other than the one they expect.
    const QByteArray wrongTypes = R"({"status": "success", "user_id": "1", "api_token": 5, "company_name": [1],
        "company_logo": 5, "tva_enabled": {}, "tva_rate": [], "phone": {}, "company_address": [], "currency_code": 7,
        "usd_exchange_rate": "abc", "mode_activite": [], "server_time": {}, "products": {}, "caissiers": "tous"})";
    // Well formed, with a new marker "m1" and one product whose name is a number. The marker must
    // stay "m0" and the product count 1, so nothing from the half-valid batch is kept.
    const QByteArray wrongProduct = R"({"status": "success", "server_time": "m1", "products": [{"id": 2, "nom": 5}]})";
    // A refusal whose status and message are themselves of the wrong types. The expected outcome
    // is the generic sentence, not the nested text.
    const QByteArray wrongRefusal = R"({"status": ["success"], "message": {"texte": "piège"}})";
    const QByteArray success = R"({"status": "success", "user_id": 1, "api_token": "t", "company_name": "X", "caissiers": []})";

    // Cashier rows always expect "conservée", meaning the stored list was kept. Picture rows
    // always expect "(aucune image)". The redirect rows' empty Answer is replaced inside the loop.
    const Case cases[] = {
        {"deep nesting", Road::SignIn, withBody(nested(100000)), "Réponse serveur invalide (code 200)"},
        {"deep nesting", Road::Catalogue, withBody(nested(100000)), "Réponse JSON invalide : "},
        {"deep nesting", Road::Cashiers, withBody(nested(100000)), "conservée"},
        {"deep nesting", Road::Picture, withBody(nested(100000)), "(aucune image)"},
        {"answer without end", Road::SignIn, endless(), "Erreur inattendue. Réessayez."},
        {"answer without end", Road::Catalogue, endless(), "Réponse trop volumineuse"},
        {"answer without end", Road::Cashiers, endless(), "conservée"},
        {"answer without end", Road::Picture, endless(), "(aucune image)"},
        {"wrong types", Road::SignIn, withBody(wrongTypes), "Erreur inattendue. Réessayez."},
        {"wrong types in a refusal", Road::SignIn, withBody(wrongRefusal), "Erreur connexion."},
        {"wrong types", Road::Catalogue, withBody(wrongTypes), "La réponse API ne contient pas une liste de produits valide."},
        {"a product of wrong types", Road::Catalogue, withBody(wrongProduct), "Produit reçu dans un format invalide"},
        {"wrong types", Road::Cashiers, withBody(wrongTypes), "conservée"},
        {"truncated body", Road::SignIn, truncated(success.left(30)), "Impossible de joindre le serveur — vérifiez votre connexion."},
        {"truncated body", Road::Catalogue, truncated(R"({"status": "success", "products": [)"), "Back-office injoignable : "},
        {"truncated body", Road::Cashiers, truncated(success.left(30)), "conservée"},
        {"truncated body", Road::Picture, truncated("\x89PNG\r\n\x1a\n"), "(aucune image)"},
        {"invalid UTF-8", Road::SignIn, withBody(kInvalidUtf8), "Réponse serveur invalide (code 200)"},
        {"invalid UTF-8", Road::Catalogue, withBody(kInvalidUtf8), "Réponse JSON invalide : "},
        {"invalid UTF-8", Road::Cashiers, withBody(kInvalidUtf8), "conservée"},
        {"HTML with status 200", Road::SignIn, withBody(kHtml, "text/html"), "Réponse serveur invalide (code 200)"},
        {"HTML with status 200", Road::Catalogue, withBody(kHtml, "text/html"), "Réponse JSON invalide : "},
        {"HTML with status 200", Road::Cashiers, withBody(kHtml, "text/html"), "conservée"},
        {"HTML with status 200", Road::Picture, withBody(kHtml, "text/html"), "(aucune image)"},
        {"redirect to another server", Road::SignIn, {}, "Erreur inattendue. Réessayez."},
        {"redirect to another server", Road::Catalogue, {}, "Échange avec le back-office interrompu : "},
        {"redirect to another server", Road::Cashiers, {}, "conservée"},
        {"redirect to another server", Road::Picture, {}, "(aucune image)"},
        {"slow drip", Road::SignIn, dripping(success), "Le serveur met trop de temps à répondre. Réessayez."},
        {"slow drip", Road::Catalogue, dripping(kHtml.left(40), "text/html"), "Réponse JSON invalide : "},
        {"slow drip", Road::Cashiers, dripping(kHtml.left(40), "text/html"), "conservée"},
        {"slow drip", Road::Picture, dripping(kHtml.left(40), "text/html"), "(aucune image)"},
    };
    // A fresh Till for every case, so leftovers of one case cannot hide or cause a failure in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(nameOf(c.road)) + ", " + c.name);
        Till till;
        // Redirect rows are recognised by their label, so that string must match the table
        // exactly.
        const bool redirect = std::string(c.name) == "redirect to another server";
        till.server.answer(pathOf(c.road), redirect ? redirectElsewhere(till.elsewhere, c.road) : c.answer);
        // The other server answers with HTML, so a followed redirect still fails. Only
        // `receivedPaths` reveals that it happened.
        if (redirect)
            till.elsewhere.answer(pathOf(c.road), withBody(kHtml, "text/html"));

        const QString outcome = till.run(c.road);

        EXPECT_TRUE(outcome.startsWith(c.outcome)) << outcome.toStdString();
        PreferencesStore& prefs = till.platform.preferences();
        // The whole key list is compared, so a stray key written from the bad answer shows up even
        // if every value checked below is intact.
        EXPECT_EQ(prefs.keys(), till.before) << prefs.keys().join(", ").toStdString();
        EXPECT_EQ(prefs.getInt(session::kUserIdKey), 1);
        EXPECT_EQ(session::apiToken(), "jeton");
        EXPECT_EQ(prefs.getString(ProductService::kMarkerKey), "m0");
        EXPECT_EQ(prefs.getString("company_name"), "Avant");
        EXPECT_EQ(till.count("SELECT COUNT(*) FROM produits"), 1);
        EXPECT_EQ(till.count("SELECT COUNT(*) FROM caissiers"), 1);
        // No file may be saved from any bad picture answer.
        EXPECT_TRUE(QDir(picture_folder::path()).entryList(QDir::Files).isEmpty());
        // An oversized answer is given up while it arrives: the server could send only a little more
        // than the largest answer the till accepts, never the whole of it.
        EXPECT_LT(till.server.bodyBytesSent, 64LL << 20);
        if (redirect) {
            // Only the picture road may have reached the other server; for the other three roads,
            // `elsewhere` must have received no request at all.
            EXPECT_TRUE(till.elsewhere.receivedPaths.isEmpty() || c.road == Road::Picture)
                << "the token and the password never leave for another server";
        }
    }
}
