// The command line: help, bad flags, the port file, a clean stop, data kept across restarts, faults
// and flags from the start, and the benchmark catalogue generator. Each test starts its own process.

#include "support/backoffice_test.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The exit code and the merged output of a process that ran to its end.
struct Finished {
    int exitCode;
    QString output;
};

// Runs the binary with the given arguments and waits up to 20 seconds; on a timeout it kills the
// process and returns -1 with empty output, so the test fails on its exit code instead of hanging.
Finished runToCompletion(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(BackofficeProcess::binary(), arguments);
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString()};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

// Signs in the demo account with the given password and returns its token, or an empty string when
// the answer has no api_token, as with a wrong password.
std::string tokenFrom(HttpClient& http, const QString& password)
{
    const Json answer = http.postJson(QStringLiteral("/api/api_login.php"),
                                      {{"email", demoEmail.toStdString()}, {"password", password.toStdString()}})
                            .json();
    return answer.value("api_token", "");
}

HeaderList tokenHeader(const std::string& token) { return {{"X-API-TOKEN", QByteArray::fromStdString(token)}}; }

TEST(CommandLineTest, HelpDocumentsEveryFlagAndAdminRoute)
{
    // The help must exit with 0 and name every flag, every admin route, the fault kinds and the
    // stop signal.
    const Finished help = runToCompletion({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* expected :
         {"--port", "--port-file", "--data", "--demo-password", "--cashier-codes", "--activity-mode", "--products",
          "--images", "--fault", "--quiet", "/__admin/requests", "/__admin/faults", "/__admin/tokens/revoke",
          "/__admin/activity-mode", "/__admin/settings", "/__admin/products", "/__admin/products/delete",
          "/__admin/sales", "/__admin/activities", "/__admin/devices", "/__admin/reset", "latin1_no_charset", "drop",
          "SIGTERM", "/api/get_today_sales_summary.php"})
        EXPECT_TRUE(help.output.contains(QLatin1String(expected))) << expected;
}

TEST(CommandLineTest, BadFlagsStopWithAMessage)
{
    // Each case is an out-of-range or malformed value, an unknown flag or a stray word; every one
    // must stop the process with exit code 2 and a message prefixed "backoffice: ". Port 70000 is
    // above the highest TCP port, 65535.
    const QStringList cases[] = {
        {QStringLiteral("--port"), QStringLiteral("70000")},
        {QStringLiteral("--activity-mode"), QStringLiteral("hebdomadaire")},
        {QStringLiteral("--cashier-codes"), QStringLiteral("1234,12")},
        {QStringLiteral("--images"), QStringLiteral("5")},
        {QStringLiteral("--products"), QStringLiteral("beaucoup")},
        {QStringLiteral("--fault"), QStringLiteral("explode")},
        {QStringLiteral("--fault"), QStringLiteral("slow=bientot")},
        {QStringLiteral("--unknown")},
        {QStringLiteral("extra")},
    };
    for (const QStringList& arguments : cases) {
        const Finished run = runToCompletion(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.output.contains(QLatin1String("backoffice: "))) << run.output.toStdString();
    }
}

TEST(CommandLineTest, WritesItsPortFileAndStopsCleanlyOnSigterm)
{
    QTemporaryDir folder;
    const QString portFile = folder.filePath(QStringLiteral("backoffice.port"));
    BackofficeProcess backoffice({QStringLiteral("--port-file"), portFile});
    ASSERT_TRUE(backoffice.started()) << backoffice.output().toStdString();
    QFile file(portFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The port file holds the listening port as text.
    EXPECT_EQ(file.readAll().trimmed().toUInt(), backoffice.port());
    file.close();

    // A clean stop exits with 0, prints its stop message and removes the port file.
    EXPECT_EQ(backoffice.terminate(), 0);
    EXPECT_TRUE(backoffice.output().contains(QLatin1String("Demo back office stopped.")));
    EXPECT_FALSE(QFile::exists(portFile));
}

TEST(CommandLineTest, DataSurvivesARestartAndStartFlagsApplyToIt)
{
    QTemporaryDir folder;
    const QString data = folder.filePath(QStringLiteral("data"));
    const Json sale = saleEntry({});
    std::string token;
    QString marker;
    {
        // The first process lives in its own scope, so it has stopped before the second one opens
        // the same data folder.
        BackofficeProcess first({}, data);
        ASSERT_TRUE(first.started());
        HttpClient http(first.port());
        token = tokenFrom(http, demoPassword);
        http.postJson(QStringLiteral("/api/sync_sales.php"), {{"data", Json::array({sale})}}, tokenHeader(token));
        // The marker is taken after the upload, so nothing in the catalogue changes after it.
        marker = QString::fromStdString(
            http.get(QStringLiteral("/api/get_products_plivane.php?user_id=1"), tokenHeader(token)).json()["server_time"]);
        EXPECT_EQ(first.terminate(), 0);
    }
    // The restart changes the activity mode and the demo password, to check that start flags apply
    // to kept data without wiping it.
    BackofficeProcess second({QStringLiteral("--activity-mode"), QStringLiteral("manuel"),
                              QStringLiteral("--demo-password"), QStringLiteral("autre-secret")},
                             data);
    ASSERT_TRUE(second.started());
    HttpClient http(second.port());
    const Json details = http.get(QStringLiteral("/api/get_sale_details.php?id_local=") +
                                      QString::fromStdString(sale["vente"]["id"]),
                                  tokenHeader(token))
                             .json();
    EXPECT_EQ(details["status"], "success"); // the sale and the session were kept
    const Json since = http.get(QStringLiteral("/api/get_products_plivane.php?user_id=1&since=") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(marker)),
                                tokenHeader(token))
                           .json();
    // No product changed after the marker taken before the restart, so the stamps read back from
    // the kept data come before it.
    EXPECT_TRUE(since["products"].empty()) << since["products"].dump();
    EXPECT_EQ(since["mode_activite"], "manuel");
    // The old password no longer signs in; the one given at this start does.
    EXPECT_TRUE(tokenFrom(http, demoPassword).empty());
    EXPECT_FALSE(tokenFrom(http, QStringLiteral("autre-secret")).empty());
}

TEST(CommandLineTest, FaultsAndCodesGivenAtStart)
{
    // Each fault is written as kind=value@endpoint, with an optional *count: a single refusal
    // carrying the given message on the catalogue, then a 0.3 second delay on every path matching
    // ".png". The three cashier codes replace the seeded ones in order.
    BackofficeProcess backoffice({QStringLiteral("--fault"), QStringLiteral("refusal=Compte suspendu@get_products_plivane.php*1"),
                                  QStringLiteral("--fault"), QStringLiteral("slow=0.3@.png"),
                                  QStringLiteral("--cashier-codes"), QStringLiteral("1111,2222,3333")});
    ASSERT_TRUE(backoffice.started()) << backoffice.output().toStdString();
    HttpClient http(backoffice.port());
    const HeaderList session = tokenHeader(tokenFrom(http, demoPassword));
    const QString catalogue = QStringLiteral("/api/get_products_plivane.php?user_id=1");
    EXPECT_EQ(http.get(catalogue, session).json()["message"], "Compte suspendu");
    // The refusal had a count of 1, so the second request is answered normally.
    EXPECT_EQ(http.get(catalogue, session).json()["status"], "success");

    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(http.get(QStringLiteral("/uploads/logos/logo-baobab-dore.png")).status, 200);
    EXPECT_GE(clock.elapsed(), 300);

    const Json cashiers = http.get(QStringLiteral("/api/get_caissiers_plivane.php?user_id=1"), session).json();
    // The first cashier listed carries the first code given on the command line.
    const Json& awa = cashiers["caissiers"][0];
    const QByteArray salted = "1111|" + QByteArray::fromStdString(awa["pin_salt"]);
    EXPECT_EQ(awa["pin_hash"], QCryptographicHash::hash(salted, QCryptographicHash::Sha256).toHex().toStdString());

    // A reset puts the start faults back in force.
    http.send("POST", QStringLiteral("/__admin/reset"));
    // The reset ended every session, so a new sign-in is needed before the catalogue can be read
    // again.
    const HeaderList newSession = tokenHeader(tokenFrom(http, demoPassword));
    EXPECT_EQ(http.get(catalogue, newSession).json()["message"], "Compte suspendu");
}

TEST(CommandLineTest, GeneratorMakesBenchmarkCatalogues)
{
    // The generator builds 250 products, 10 of them with a picture.
    BackofficeProcess backoffice({QStringLiteral("--products"), QStringLiteral("250"), QStringLiteral("--images"),
                                  QStringLiteral("10")});
    ASSERT_TRUE(backoffice.started()) << backoffice.output().toStdString();
    HttpClient http(backoffice.port());
    const Json answer =
        http.get(QStringLiteral("/api/get_products_plivane.php?user_id=1"), tokenHeader(tokenFrom(http, demoPassword))).json();
    ASSERT_EQ(answer["products"].size(), 250u);
    int withImage = 0;
    for (const Json& product : answer["products"]) {
        if (product["image"].is_string()) {
            ++withImage;
            EXPECT_EQ(http.get(QStringLiteral("/") + QString::fromStdString(product["image"])).status, 200);
        }
        // No generated product is marked deleted, whether by 1 or by true.
        EXPECT_FALSE(product.value("is_deleted", Json(0)) == Json(1) || product.value("is_deleted", Json(0)) == Json(true));
    }
    EXPECT_EQ(withImage, 10);
}

} // namespace
