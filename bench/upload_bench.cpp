// The sales upload against the demo back office on loopback: 1,000 pending sales of 3 lines each sent
// by the till (100 batches of 10, read from its store, flagged after each accepted batch), next to curl
// posting the same 100 request bodies one after the other on one connection, in the same repetition.
// Also the till's own share: building the batches (reading the pending sales and their lines, the
// JSON bodies), per sale.
//
// Run with scripts/bench upload_bench. Medians of 5 repetitions.

#include "database/db_helper.h"
#include "platform/sqlite_access.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "platform/session.h"
#include "services/upload_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The sales every check expects at the back office after an upload, each recorded with
// kLinesPerSale lines. buildBodies cuts them into kSales divided by UploadService::kSalesBatchSize
// bodies, rounded up.
constexpr int kSales = 1000;
constexpr int kLinesPerSale = 3;

// Set once by startBackoffice from the back office's "listening on" line, before any benchmark
// runs. Every request URL is built on it, and BenchTill copies it into the till's deployment
// settings.
QString g_siteRoot;

// One blocking request on a manager of its own. Any network error ends the whole process through
// qFatal, so callers only ever see a body. The reply is declared after the manager, so it is
// deleted first.
QByteArray call(const QByteArray& method, const QString& url, const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that finished before the connect would never emit finished again, and exec() would
    // then wait forever.
    if (!reply->isFinished())
        loop.exec();
    if (reply->error() != QNetworkReply::NoError)
        qFatal("%s %s: %s", method.constData(), qPrintable(url), qPrintable(reply->errorString()));
    return reply->readAll();
}

// A fresh back office (every earlier sale and token gone) and a token for the demo merchant.
QString resetBackOffice()
{
    // The reset empties the back office, so the later count of sales must equal kSales exactly. It
    // is also why each run needs a new token.
    call("POST", g_siteRoot + "/__admin/reset");
    const nlohmann::json signIn = {{"email", "demo@brindovel.test"}, {"password", "demo1234"}, {"device_id", "bench"},
                                   {"device_name", "bench"}, {"platform", "windows"}};
    const nlohmann::json answer = nlohmann::json::parse(
        call("POST", g_siteRoot + "/api/api_login.php", QByteArray::fromStdString(signIn.dump())).toStdString());
    return QString::fromStdString(answer["api_token"].get<std::string>());
}

// The length of the "sales" array the back office lists for merchant 1. It is compared with kSales
// after each upload, by the till or by curl.
size_t salesAtBackOffice()
{
    return nlohmann::json::parse(call("GET", g_siteRoot + "/__admin/sales?user_id=1").toStdString())["sales"].size();
}

// The till's platform in a fresh folder, with 1,000 pending sales of the demo merchant.
class BenchTill {
public:
    // platform::install comes first because the next lines go through platform::preferences() and
    // DBHelper. reset() drops any file left open, then merchant 1's file is opened in the
    // temporary folder and filled with kSales pending sales.
    BenchTill()
    {
        PlatformServices services;
        services.folders = std::make_shared<FoldersUnder>(dir_.path());
        services.preferences = std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("support/preferences.json")));
        services.sqlite = std::make_shared<SqliteAccess>();
        services.clock = std::make_shared<SystemClock>();
        services.channels = std::make_shared<NativeChannels>();
        services.backOffice = std::make_shared<BackOfficeClient>();
        services.secrets = std::make_shared<SecretBoxProtection>(
            std::make_shared<KeyFileStore>(dir_.filePath(QStringLiteral("support/session.key"))));
        services.deviceInfo = std::make_shared<SystemDeviceInfo>();
        services.deployment = DeploymentSettings::buildDefaults();
        // Points the till's uploads at the loopback back office started by startBackoffice.
        services.deployment.siteRoot = g_siteRoot;
        platform::install(std::move(services));
        platform::preferences().setInt(session::kUserIdKey, 1);
        DBHelper::instance().reset();
        DBHelper::instance().initForUser(1);
        for (int n = 0; n < kSales; ++n)
            recordSale(n);
    }
    // Closes the store and installs empty services, so each benchmark's own BenchTill starts from
    // nothing. The temporary folder member is destroyed after this body, once the file is closed.
    ~BenchTill()
    {
        DBHelper::instance().reset();
        platform::install({});
    }

    // The previous upload flagged every sale, so each repetition clears the flag on all of them
    // and the till sends the full 1,000 again.
    void markEverythingPending() { DBHelper::instance().database().execute(QStringLiteral("UPDATE ventes SET synced = 0")); }
    QString path() const { return dir_.path(); }

private:
    // The id is a fixed prefix plus n padded to 12 digits: n = 7 gives
    // "be7c0000-0000-4000-8000-000000000007", so the 1,000 ids differ. The figures agree: 3 lines
    // of 1500 make 4500, 5000 received leaves 500 change, and 16% of 4500 is 720, so the total
    // with tax is 5220.
    static void recordSale(int n)
    {
        const QString id = QStringLiteral("be7c0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
        SqlRow vente;
        const std::pair<const char*, SqlValue> columns[] = {
            {"id", id}, {"activity_id", SqlValue()}, {"user_id", 1}, {"caissier_id", 2}, {"caissier_nom", "Awa"},
            {"total", 4500.0}, {"montant_recu", 5000.0}, {"monnaie", 500.0}, {"devise_principale_vente", "CDF"},
            {"devise_paiement", "CDF"}, {"montant_recu_saisi", 5000.0}, {"montant_recu_principal", 5000.0},
            {"monnaie_devise", 500.0}, {"taux_change_applique", 0.0}, {"mode_paiement", "cash"},
            {"date_vente", "2025-03-05T12:00:00.000"}, {"synced", 0}, {"tva_enabled", 1}, {"tva_rate", 16.0},
            {"tva_amount", 720.0}, {"total_ttc", 5220.0}};
        for (const auto& [name, value] : columns)
            vente.append(QString::fromUtf8(name), value);
        SqlRows lines;
        for (int l = 1; l <= kLinesPerSale; ++l) {
            SqlRow line;
            line.append(QStringLiteral("vente_id"), id);
            line.append(QStringLiteral("user_id"), 1);
            line.append(QStringLiteral("product_id"), l);
            line.append(QStringLiteral("nom_produit"), QStringLiteral("Primus 72cl n°%1").arg(l));
            line.append(QStringLiteral("prix"), 1500.0);
            line.append(QStringLiteral("quantite"), 1);
            line.append(QStringLiteral("subtotal"), 1500.0);
            lines.push_back(std::move(line));
        }
        // All or nothing, so a sale never reaches the upload without its three lines.
        DBHelper::instance().insertVenteWithItems(vente, lines);
    }

    QTemporaryDir dir_;
};

// The request bodies the till sends, batch by batch, in its order.
std::vector<QByteArray> buildBodies()
{
    // The bodies match the till's only while every sale is pending. The upload benchmark calls
    // this right after BenchTill is built. The batch benchmark never uploads, so its sales stay
    // pending.
    const SqlRows sales = DBHelper::instance().getUnsyncedVentes();
    std::vector<QByteArray> bodies;
    for (size_t from = 0; from < sales.size(); from += UploadService::kSalesBatchSize)
        bodies.push_back(UploadService::salesBatch(sales, from).body);
    return bodies;
}

// Standard output to /dev/null while the till writes its console lines (each upload prints its body).
class QuietConsole {
public:
    // The flush before the redirect sends output already buffered to the real standard output. The
    // flush in the destructor sends the till's buffered lines to /dev/null before the descriptor
    // is restored.
    QuietConsole() : saved_(dup(STDOUT_FILENO))
    {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietConsole()
    {
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    int saved_;
};

// The reset, sign-in and token storage happen before the timer starts. The checks and the back
// office count happen after it stops. Restoring standard output falls inside the timed span. A
// failure marks the run with SkipWithError, and the time is still returned.
double uploadByTill(benchmark::State& state, BenchTill& till)
{
    till.markEverythingPending();
    session::storeApiToken(resetBackOffice());
    QElapsedTimer timer;
    bool accepted = false;
    {
        QuietConsole quiet;
        timer.start();
        // waitFor blocks here, driving the coroutine to completion before the console is restored.
        accepted = QCoro::waitFor(UploadService::syncPendingSales(UploadHooks{}));
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (!accepted || DBHelper::instance().getUnsyncedCount() != 0 || salesAtBackOffice() != static_cast<size_t>(kSales))
        state.SkipWithError("the till did not upload every sale");
    return ms;
}

// One curl process sends every body. --next starts a new request that needs its own output,
// headers, body file and URL, so each is repeated. The connection can then be reused across
// requests. With --fail, an HTTP error status gives a nonzero exit. Starting the process is inside
// the timed span.
double uploadByCurl(benchmark::State& state, const QStringList& bodyFiles)
{
    const QString token = resetBackOffice();
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--show-error"), QStringLiteral("--fail")};
    const QString url = g_siteRoot + QStringLiteral("/api/sync_sales.php");
    for (qsizetype i = 0; i < bodyFiles.size(); ++i) {
        if (i > 0)
            arguments << QStringLiteral("--next");
        arguments << QStringLiteral("--output") << QStringLiteral("/dev/null") << QStringLiteral("--header")
                  << QStringLiteral("Content-Type: application/json") << QStringLiteral("--header")
                  << QStringLiteral("X-API-TOKEN: ") + token << QStringLiteral("--data-binary")
                  << QLatin1Char('@') + bodyFiles[i] << url;
    }
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), arguments);
    // No time limit: a hung curl blocks the run rather than ending it early.
    curl.waitForFinished(-1);
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (curl.exitCode() != 0 || salesAtBackOffice() != static_cast<size_t>(kSales))
        state.SkipWithError(("curl did not upload every sale: " + curl.readAllStandardError()).constData());
    return ms;
}

// The bodies are written once, before any upload, while all sales are pending. They go to
// body_000.json, body_001.json and so on in the till's folder, so curl posts exactly what the till
// would build.
void BM_UploadThousandSalesVsCurl(benchmark::State& state)
{
    BenchTill till;
    QStringList bodyFiles;
    {
        const std::vector<QByteArray> bodies = buildBodies();
        for (size_t i = 0; i < bodies.size(); ++i) {
            QFile file(QDir(till.path()).filePath(QStringLiteral("body_%1.json").arg(i, 3, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(bodies[i]) != bodies[i].size())
                qFatal("cannot write a request body");
            bodyFiles << file.fileName();
        }
    }
    double tillMs = 0;
    double curlMs = 0;
    // Iterations(1) gives each of the 5 repetitions one pass. With UseManualTime, the reported
    // time is the till's upload alone, and curl appears only in the counters. For example, 1200 ms
    // for the till against 400 ms for curl gives till_over_curl = 3.0.
    for (auto _ : state) {
        // Alternated in each repetition so that both meet the same load on the machine.
        curlMs = uploadByCurl(state, bodyFiles);
        tillMs = uploadByTill(state, till);
        state.SetIterationTime(tillMs / 1000.0);
    }
    state.counters["till_ms"] = tillMs;
    state.counters["curl_ms"] = curlMs;
    state.counters["till_over_curl"] = tillMs / curlMs;
}

// Items processed are iterations times kSales, so the reported rate is per sale. DoNotOptimize
// keeps the built bodies from being discarded.
void BM_BuildBatchesPerSale(benchmark::State& state)
{
    BenchTill till;
    for (auto _ : state) {
        std::vector<QByteArray> bodies = buildBodies();
        benchmark::DoNotOptimize(bodies);
    }
    state.SetItemsProcessed(state.iterations() * kSales);
}

// Port 0 lets the back office choose a free port, which its output then reports. The channels are
// merged so the line is found on either stream. Output is accumulated because the line can arrive
// in pieces. Each wait lasts up to two minutes, and a failure prints everything read so far.
void startBackoffice(QProcess& process, QTemporaryDir& data)
{
    const QString executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/backoffice");
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path(),
                               QStringLiteral("--quiet")});
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray output;
    while (g_siteRoot.isEmpty()) {
        if (!process.waitForReadyRead(120000))
            qFatal("the demo back office did not start: %s", output.constData());
        output += process.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            g_siteRoot = match.captured(1);
    }
}

} // namespace

BENCHMARK(BM_UploadThousandSalesVsCurl)
    ->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildBatchesPerSale)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// The back office must be listening, with g_siteRoot set, before any benchmark builds a BenchTill.
// The data folder is declared before the process, so it outlives it.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir data;
    QProcess backoffice;
    startBackoffice(backoffice, data);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backoffice.terminate();
    backoffice.waitForFinished();
    return 0;
}
