// The catalogue download against the demo back office on loopback, with a generated catalogue of
// 20,000 products: the full download (and how its time splits: transfer, JSON parsing, building the
// products, store), an incremental download of 200 changed and 50 deleted products, and the store
// upsert alone next to the sqlite3 shell's own bulk path (.import of the same rows as CSV).
//
// Run with scripts/bench catalogue_download_bench. Medians of 5 repetitions.

#include "process_status.h"

#include "database/db_helper.h"
#include "platform/sqlite_access.h"
#include "models/product_model.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "platform/session.h"
#include "services/catalogue_answer.h"
#include "services/product_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// kProducts is also the count the back office is told to generate in startBackoffice, and
// BM_FullDownload checks the stored product count against it.
constexpr int kProducts = 20000;
// Each iteration of BM_IncrementalDownload changes kChanged ids and then deletes the next
// kDeleted, taking 250 ids in all from the sorted list.
constexpr int kChanged = 200;
constexpr int kDeleted = 50;

// Set once by startBackoffice from the back office's "listening on" line; BenchPlatform puts it
// into the deployment settings and the admin calls build their URLs on it.
QString g_siteRoot;
// The sign-in token from main, stored into each BenchPlatform's session and sent with
// fetchCatalogue's request.
QString g_token;
// The full catalogue answer, fetched once in main, so the parsing, building and store benchmarks
// time no network.
QByteArray g_catalogueBody;

// --- Plain HTTP for the set-up (admin routes, sign-in) ----------------------------------------------

QByteArray call(const QByteArray& method, const QString& url, const QByteArray& body = {})
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Content-Type", "application/json");
    // sendCustomRequest lets one helper send any method; the unique_ptr deletes the reply when the
    // call returns.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop only runs when the reply has not finished yet, since a finished signal already
    // emitted would never quit it.
    if (!reply->isFinished())
        loop.exec();
    // Any network error ends the program, because the set-up has no other way to go on without it.
    if (reply->error() != QNetworkReply::NoError)
        qFatal("%s %s: %s", method.constData(), qPrintable(url), qPrintable(reply->errorString()));
    return reply->readAll();
}

// --- A till's platform in a fresh folder ------------------------------------------------------------

class BenchPlatform {
public:
    // Each instance installs a whole platform rooted in its own temporary folder, so store,
    // preferences and key file start empty, then opens the store for user 1 and stores the shared
    // token.
    BenchPlatform()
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
        // The defaults are kept except the site root, which points at the local back office.
        services.deployment.siteRoot = g_siteRoot;
        platform::install(std::move(services));
        // Resetting before initForUser drops whatever connection the previous platform left open.
        DBHelper::instance().reset();
        DBHelper::instance().initForUser(1);
        session::storeApiToken(g_token);
    }
    ~BenchPlatform()
    {
        // The store is reset and an empty platform installed before dir_ is destroyed and its
        // folder removed, so the next BenchPlatform starts from nothing.
        DBHelper::instance().reset();
        platform::install({});
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Turns an exception from the sync into its message; an empty string means success, which sync()
// relies on.
QCoro::Task<QString> syncOnce()
{
    try {
        co_await ProductService::syncProducts(1);
    } catch (const std::exception& error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

void sync(benchmark::State& state)
{
    const QString error = QCoro::waitFor(syncOnce());
    // A failed sync skips the benchmark with the message instead of ending the run.
    if (!error.isEmpty())
        state.SkipWithError(error.toStdString().c_str());
}

// A request to the products endpoint for user 1 with the shared token, used to fetch the body once
// in main and to time the transfer alone.
QCoro::Task<BackOfficeReply> fetchCatalogue()
{
    BackOfficeRequest request;
    request.path = endpoints::products;
    request.query = QStringLiteral("?user_id=1");
    request.token = g_token;
    request.acceptJson = true;
    co_return co_await platform::backOffice().send(std::move(request));
}

// Builds the models from an answer already parsed; an answer without a "products" array ends the
// program.
std::vector<ProductModel> buildProducts(const CatalogueAnswer& answer)
{
    simdjson::dom::array products;
    if (answer.root().at_key("products").get(products) != simdjson::SUCCESS)
        qFatal("no product list");
    std::vector<ProductModel> built;
    built.reserve(products.size());
    for (simdjson::dom::element element : products)
        built.push_back(ProductModel::fromServerProduct(simdjson::dom::object(element), 1));
    return built;
}

// Clears the peak resident memory (VmHWM) the kernel counts for this process (Linux: "5").
void resetPeakMemory()
{
    // Writing "5" resets VmHWM to the current resident size, so a later VmHWM reading minus VmRSS
    // gives the growth since then; if the file cannot be opened the earlier peak stays.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

// --- Benchmarks -------------------------------------------------------------------------------------

void BM_FullDownload(benchmark::State& state)
{
    double peakGrowthMb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<BenchPlatform>();
        resetPeakMemory();
        // Read with the clock paused, after the fresh platform exists, so its own memory is not
        // counted as growth.
        const qint64 before = statusKilobytes("VmRSS");
        state.ResumeTiming();
        sync(state);
        state.PauseTiming();
        // Kilobytes to megabytes: a peak of 300,000 KiB over 250,000 KiB before gives 48.8.
        peakGrowthMb = static_cast<double>(statusKilobytes("VmHWM") - before) / 1024.0;
        // The check and the teardown below run with the clock paused.
        if (DBHelper::instance().getProducts(1).size() != static_cast<size_t>(kProducts))
            state.SkipWithError("not every product was stored");
        platform.reset();
        state.ResumeTiming();
    }
    state.counters["peak_growth_MB"] = peakGrowthMb;
}

void BM_IncrementalDownload(benchmark::State& state)
{
    // The first full sync runs before the loop and is not timed.
    BenchPlatform platform;
    sync(state);
    // The ids the back office gave its generated products, as the till stored them.
    std::vector<qint64> ids;
    for (const ProductModel& product : DBHelper::instance().getProducts(1))
        ids.push_back(product.id);
    // Sorted, so each run takes the lowest ids in order; a changed id is never also deleted within
    // one run.
    std::sort(ids.begin(), ids.end());
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kChanged; ++i) {
            const nlohmann::json change = {{"id", ids.at(next++)}, {"nom", "Modifié"}, {"prix_vente", 1234}};
            call("POST", g_siteRoot + "/__admin/products", QByteArray::fromStdString(change.dump()));
        }
        for (int i = 0; i < kDeleted; ++i) {
            const nlohmann::json deletion = {{"id", ids.at(next++)}};
            call("POST", g_siteRoot + "/__admin/products/delete", QByteArray::fromStdString(deletion.dump()));
        }
        // Only the sync that picks up the admin changes is timed.
        state.ResumeTiming();
        sync(state);
    }
}

void BM_Transfer(benchmark::State& state)
{
    BenchPlatform platform;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Times the request and reply only; the body is not parsed.
        const BackOfficeReply reply = QCoro::waitFor(fetchCatalogue());
        bytes = reply.body.size();
    }
    // Bytes to megabytes: 8,388,608 bytes gives 8.0.
    state.counters["answer_MB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

void BM_ParseSimdjson(benchmark::State& state)
{
    for (auto _ : state) {
        // The answer is built from the stored body each iteration; DoNotOptimize on its root keeps
        // the work from being dropped.
        CatalogueAnswer answer(g_catalogueBody);
        benchmark::DoNotOptimize(answer.root());
    }
}

void BM_ParseNlohmann(benchmark::State& state)
{
    for (auto _ : state) {
        // The same bytes through nlohmann's parser, for comparison with the simdjson path.
        nlohmann::json answer = nlohmann::json::parse(g_catalogueBody.constData(),
                                                      g_catalogueBody.constData() + g_catalogueBody.size());
        benchmark::DoNotOptimize(answer);
    }
}

void BM_BuildProducts(benchmark::State& state)
{
    // Built once outside the loop, so only the model building is timed.
    const CatalogueAnswer answer(g_catalogueBody);
    for (auto _ : state) {
        std::vector<ProductModel> products = buildProducts(answer);
        benchmark::DoNotOptimize(products);
    }
}

void BM_StoreUpsert(benchmark::State& state)
{
    // The models are built once; each iteration upserts them into a fresh, empty store.
    const std::vector<ProductModel> products = buildProducts(CatalogueAnswer(g_catalogueBody));
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<BenchPlatform>();
        // Opening the database is kept out of the timed part, so the figure is the insert alone.
        DBHelper::instance().database(); // opened before the clock runs
        state.ResumeTiming();
        DBHelper::instance().insertProducts(products);
        state.PauseTiming();
        platform.reset();
        state.ResumeTiming();
    }
}

// A null becomes an empty unquoted field; other values are quoted with inner quotes doubled, so 5"
// screen becomes "5"" screen". Reals use 17 significant digits, so 0.1 is written
// 0.10000000000000001 and reads back as the same double.
QString csvField(const SqlValue& value)
{
    if (value.isNull())
        return {};
    QString text = value.isText() ? *value.text() : value.isInteger() ? QString::number(*value.integer())
                                                                    : QString::number(*value.real(), 'g', 17);
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The sqlite3 shell's own bulk path: .import of the same rows, as CSV, into the same schema.
void BM_SqliteImport(benchmark::State& state)
{
    const std::vector<ProductModel> products = buildProducts(CatalogueAnswer(g_catalogueBody));
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("produits.csv"));
    {
        QFile csv(csvPath);
        if (!csv.open(QIODevice::WriteOnly))
            qFatal("cannot write the CSV");
        for (const ProductModel& p : products) {
            // The field order must follow the column order of the produits table, since .import
            // into an existing table fills columns by position.
            const SqlValue row[] = {p.id, p.nom, p.categorie, p.prixAchat, p.prixVente, p.stockInitial, p.seuilAlerte,
                                    p.description, p.image, p.localImage, p.dateAjout, p.userId};
            QStringList fields;
            for (const SqlValue& value : row)
                fields.append(csvField(value));
            csv.write(fields.join(QLatin1Char(',')).toUtf8() + '\n');
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        BenchPlatform platform;
        const QString databasePath = DBHelper::instance().database().path();
        // The till's connection is closed so the shell opens the file on its own.
        DBHelper::instance().closeDB();
        state.ResumeTiming();
        QProcess shell;
        // sqlite3 runs each argument after the file as a command in turn: CSV mode, then the
        // import; the process start counts in the time.
        shell.start(QStringLiteral("sqlite3"), {databasePath, QStringLiteral(".mode csv"),
                                                QStringLiteral(".import ") + csvPath + QStringLiteral(" produits")});
        // -1 waits with no time limit.
        shell.waitForFinished(-1);
        state.PauseTiming();
        if (shell.exitCode() != 0)
            state.SkipWithError(shell.readAllStandardError().constData());
        state.ResumeTiming();
    }
}

void startBackoffice(QProcess& process, QTemporaryDir& data)
{
    const QString executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/backoffice");
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Port 0 lets the back office take a free port, whose address is then read back from its
    // output.
    process.start(executable, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), data.path(),
                               QStringLiteral("--quiet"), QStringLiteral("--products"), QString::number(kProducts)});
    static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QByteArray output;
    // Output is gathered across reads, since the listening line may arrive in pieces; each wait
    // allows 120,000 ms before the program ends with what was read.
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

// The "max" statistic below; the values are never empty with 5 repetitions.
double maximum(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// The first repetition's memory growth is the honest one (later ones reuse memory the allocator kept),
// hence the maximum next to the median.
BENCHMARK(BM_FullDownload)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond)->ComputeStatistics("max", maximum);
BENCHMARK(BM_IncrementalDownload)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transfer)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseSimdjson)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseNlohmann)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildProducts)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreUpsert)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteImport)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The back office is started, signed in to and the catalogue body fetched before any benchmark
    // runs; the back office is stopped at the end.
    QCoreApplication application(argc, argv);
    QTemporaryDir data;
    QProcess backoffice;
    startBackoffice(backoffice, data);

    const nlohmann::json signIn = {{"email", "demo@brindovel.test"}, {"password", "demo1234"}, {"device_id", "bench"},
                                   {"device_name", "bench"}, {"platform", "windows"}};
    // The token comes from the sign-in answer's "api_token"; an answer without it throws and ends
    // the program.
    g_token = QString::fromStdString(
        nlohmann::json::parse(call("POST", g_siteRoot + "/api/api_login.php", QByteArray::fromStdString(signIn.dump())).toStdString())
            ["api_token"]
                .get<std::string>());
    {
        // Scoped so this platform is gone before the benchmarks, which each install their own.
        BenchPlatform platform;
        g_catalogueBody = QCoro::waitFor(fetchCatalogue()).body;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    backoffice.terminate();
    backoffice.waitForFinished();
    return 0;
}
