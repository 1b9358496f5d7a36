// The till's start-up and memory, as the cashier lives them: from the moment the process starts until
// its first frame with product tiles is drawn, offline, for a signed-in merchant whose store holds
// 20,000 or 100,000 products (one in ten with a picture on disk); and the resident memory once the
// whole grid has been scrolled through.
//
// Each measured start is a new process, till_startup_child (beside the till's executable, loading the
// same application library through the same host steps). The floor is till_startup_floor, linked with
// Qt Widgets alone, opening a bare Qt window of the same size and drawing one frame, started the same
// way, alternating with the till in the same run: the ratio till / floor is what the goal is about.
// Wall time is taken by this process from the start of the child to the line the child writes at its
// first frame; the processor time is the child's own (user + system, every thread), read by the child
// at that moment. Two more figures tell what of the till's time is not the till's own code: the
// "text floor" (the floor's window holding one line of text, started the same way in each round) and
// the time the child took to load the application library; text_library_ratio is their sum over the
// floor.
//
// The merchant's folders are generated once, through the till's own store and the demo back office's
// product pictures, and kept in the build folder (bench-data/); the children run on them under the
// offscreen platform. Files are in the page cache: this is a warm start.
//
// Run with scripts/bench till_startup_bench.

#include "database/db_helper.h"
#include "images/tile_images.h"
#include "platform/picture_folder.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "platform/secret_key_store.h"
#include "platform/session.h"
#include "platform/sqlite_access.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kUser = 1;
constexpr int kRounds = 7;
constexpr int kChildLimitMs = 600'000;

// Bump when the generated merchant changes, so that a stale cached folder is not reused.
const QString kFixtureVersion = QStringLiteral("v1");

const char* const kBrands[] = {"Primus", "Simba", "Coca-Cola", "Fanta", "Sprite", "Mutzig", "Tembo", "Heineken",
                               "Castel", "Nkoyi", "Vitalo", "Maltina", "Brochette", "Poulet", "Frites", "Pondu"};
const char* const kSizes[] = {"33 cl", "50 cl", "72 cl", "1 L", "1,5 L", "portion", "assiette", "grand"};
const char* const kCategories[] = {"Bières", "Sucreries", "Eaux", "Grillades", "Plats", "Accompagnements", "Vins"};

QString fixtureRoot(int products)
{
    return QStringLiteral(BENCH_DATA_DIR "/till-startup-%1-").arg(products) + kFixtureVersion;
}

void installPlatformUnder(const QString& root)
{
    PlatformServices services;
    services.folders = std::make_shared<FoldersUnder>(root);
    services.preferences = std::make_shared<PreferencesStore>(root + QStringLiteral("/support/preferences.json"));
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = std::make_shared<SystemClock>();
    // The key in the merchant's own "session.key" file, which the till reads as its key: the desktop's
    // keyring, shared with a real installation, is never touched.
    services.secrets = std::make_shared<SecretBoxProtection>(
        std::make_shared<KeyFileStore>(root + QStringLiteral("/support/session.key")));
    platform::install(std::move(services));
}

std::vector<ProductModel> generatedCatalogue(int count)
{
    const QString pictures = picture_folder::path();
    std::vector<ProductModel> products;
    products.reserve(static_cast<size_t>(count));
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0));
    for (int i = 0; i < count; ++i) {
        ProductModel product;
        product.id = i + 1;
        product.nom = QStringLiteral("%1 %2 n°%3")
                          .arg(QString::fromUtf8(kBrands[i % 16]), QString::fromUtf8(kSizes[(i / 16) % 8]))
                          .arg(i + 1);
        if (i % 13 != 0)
            product.categorie = QString::fromUtf8(kCategories[i % 7]);
        product.prixAchat = 300 + (i % 40) * 200;
        product.prixVente = 500 + (i % 40) * 250;
        product.stockInitial = i % 9;
        product.seuilAlerte = 3;
        product.description = QStringLiteral("Produit de démonstration %1").arg(i + 1);
        if (i % 10 == 0) {
            product.image = QStringLiteral("uploads/produits/p-%1.png").arg(i + 1);
            product.localImage = pictures + QStringLiteral("/p-%1.png").arg(i + 1);
        }
        product.dateAjout = first.addSecs(60LL * i).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        product.userId = kUser;
        products.push_back(std::move(product));
    }
    return products;
}

// A merchant signed in on this till: the session (user id and protected token), the shop's settings,
// the currency, and the catalogue with its pictures in the till's picture folder.
void generateFixture(const QString& root, int count)
{
    QDir(root).removeRecursively();
    installPlatformUnder(root);
    PreferencesStore& preferences = platform::preferences();
    preferences.setInt(session::kUserIdKey, kUser);
    session::storeApiToken(QStringLiteral("bench-token-0123456789abcdef"));
    preferences.setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab Doré"));
    preferences.setString(QStringLiteral("company_address"), QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa"));
    preferences.setString(QStringLiteral("phone"), QStringLiteral("+243 810 000 001"));
    preferences.setBool(QStringLiteral("tva_enabled"), false);

    DBHelper& store = DBHelper::instance();
    store.initForUser(kUser);
    store.saveCurrencySettings(QStringLiteral("CDF"), std::nullopt, kUser, 2850);
    const std::vector<ProductModel> products = generatedCatalogue(count);
    QDir().mkpath(picture_folder::path());
    for (const ProductModel& product : products) {
        if (!product.localImage)
            continue;
        QFile file(*product.localImage);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(tile_images::productTile(product.nom, product.categorie.value_or(QString()))) <= 0)
            qFatal("picture not written: %s", qPrintable(*product.localImage));
    }
    store.insertProducts(products);
    store.reset(); // the connection's close folds the write-ahead log into the file
    platform::install({});
    QFile ready(root + QStringLiteral("/ready"));
    if (!ready.open(QIODevice::WriteOnly))
        qFatal("fixture not marked ready: %s", qPrintable(root));
}

QString preparedFixture(int products)
{
    const QString root = fixtureRoot(products);
    if (!QFile::exists(root + QStringLiteral("/ready")))
        generateFixture(root, products);
    return root;
}

struct ChildRun {
    bool ok = false;
    QString error;
    double frameWallMs = 0;
    double frameCpuMs = 0;
    long frameRssKb = 0;
    double libraryMs = 0;
    double totalWallMs = 0;
    long rssKb = 0;
    long hwmKb = 0;
    int pages = 0;
};

double numberAfter(const QString& line, const QString& name)
{
    const QRegularExpression pattern(QRegularExpression::escape(name) + QStringLiteral("=([0-9.]+)"));
    return pattern.match(line).captured(1).toDouble();
}

// The child beside the till of this build; TILL_STARTUP_CHILD names a copy of it placed beside another
// build's till, to compare two versions of the till in the same conditions.
QString childPath()
{
    const QString other = qEnvironmentVariable("TILL_STARTUP_CHILD");
    return other.isEmpty() ? QStringLiteral(CHILD_PATH) : other;
}

// Starts the child, times it to its first-frame line, and waits for it to end.
ChildRun runChild(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!home.isEmpty())
        environment.insert(QStringLiteral("BRINDOVEL_HOME"), home);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);

    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    child.start(program, arguments);
    QByteArray pending;
    while (clock.elapsed() < kChildLimitMs) {
        if (!child.waitForReadyRead(1000) && child.state() == QProcess::NotRunning)
            break;
        pending += child.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (line.startsWith(QLatin1String("till-startup-frame "))) {
                run.frameWallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                run.frameCpuMs = numberAfter(line, QStringLiteral("cpu_ms"));
                run.frameRssKb = static_cast<long>(numberAfter(line, QStringLiteral("rss_kb")));
                run.ok = true;
            } else if (line.startsWith(QLatin1String("till-startup-library "))) {
                run.libraryMs = numberAfter(line, QStringLiteral("ms"));
            } else if (line.startsWith(QLatin1String("till-startup-memory "))) {
                run.rssKb = static_cast<long>(numberAfter(line, QStringLiteral("rss_kb")));
                run.hwmKb = static_cast<long>(numberAfter(line, QStringLiteral("hwm_kb")));
                run.pages = static_cast<int>(numberAfter(line, QStringLiteral("pages")));
            }
        }
    }
    if (!child.waitForFinished(kChildLimitMs)) {
        child.kill();
        child.waitForFinished();
    }
    run.totalWallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.ok = false;
        run.error = QStringLiteral("%1 %2 ended with code %3").arg(program, arguments.join(QLatin1Char(' '))).arg(child.exitCode());
    } else if (!run.ok) {
        run.error = QStringLiteral("%1 %2 drew no frame").arg(program, arguments.join(QLatin1Char(' ')));
    }
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_StartToFirstFrame(benchmark::State& bench)
{
    const int products = static_cast<int>(bench.range(0));
    const QString home = preparedFixture(products);
    for (auto _ : bench) {
        std::vector<double> floorWall, floorCpu, textFloorWall, libraryWall, tillWall, tillCpu;
        // A first round, not counted, so that every measured start finds its files in the page cache.
        for (int round = -1; round < kRounds; ++round) {
            const ChildRun floor = runChild(QStringLiteral(FLOOR_PATH), {}, QString());
            const ChildRun textFloor = runChild(QStringLiteral(FLOOR_PATH), {QStringLiteral("text")}, QString());
            const ChildRun till = runChild(childPath(), {QStringLiteral("till")}, home);
            for (const ChildRun* run : {&floor, &textFloor, &till}) {
                if (!run->ok) {
                    bench.SkipWithError(run->error.toUtf8().constData());
                    return;
                }
            }
            if (round < 0)
                continue;
            floorWall.push_back(floor.frameWallMs);
            floorCpu.push_back(floor.frameCpuMs);
            textFloorWall.push_back(textFloor.frameWallMs);
            libraryWall.push_back(till.libraryMs);
            tillWall.push_back(till.frameWallMs);
            tillCpu.push_back(till.frameCpuMs);
        }
        bench.SetIterationTime(median(tillWall) / 1e3);
        bench.counters["floor_ms"] = median(floorWall);
        bench.counters["floor_cpu_ms"] = median(floorCpu);
        bench.counters["till_ms"] = median(tillWall);
        bench.counters["till_cpu_ms"] = median(tillCpu);
        bench.counters["ratio"] = median(tillWall) / median(floorWall);
        bench.counters["cpu_ratio"] = median(tillCpu) / median(floorCpu);
        // What the till pays before any of its own code runs, against the same floor: a window that
        // writes one line, plus the application library's loading.
        bench.counters["text_floor_ms"] = median(textFloorWall);
        bench.counters["library_ms"] = median(libraryWall);
        bench.counters["text_library_ratio"] = (median(textFloorWall) + median(libraryWall)) / median(floorWall);
    }
}

void BM_MemoryAfterScrollingTheGrid(benchmark::State& bench)
{
    const int products = static_cast<int>(bench.range(0));
    const QString home = preparedFixture(products);
    for (auto _ : bench) {
        const ChildRun run =
            runChild(childPath(), {QStringLiteral("till"), QStringLiteral("--scroll=%1").arg(products)}, home);
        if (!run.ok || run.rssKb <= 0) {
            bench.SkipWithError(run.ok ? "no memory figure" : run.error.toUtf8().constData());
            return;
        }
        bench.SetIterationTime(run.totalWallMs / 1e3);
        bench.counters["first_frame_rss_mb"] = static_cast<double>(run.frameRssKb) / 1024;
        bench.counters["rss_mb"] = static_cast<double>(run.rssKb) / 1024;
        bench.counters["hwm_mb"] = static_cast<double>(run.hwmKb) / 1024;
        bench.counters["pages"] = run.pages;
    }
}

} // namespace

BENCHMARK(BM_StartToFirstFrame)->Arg(20000)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryAfterScrollingTheGrid)->Arg(100000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // the pictures are drawn with QPainter
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
