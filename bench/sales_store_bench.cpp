// The sales store on a busy merchant: 200,000 recorded sales of 5 lines each, 2,000 of them still to
// upload, and an open activity of 5,000 sales by 4 cashiers who have all counted.
//
// The database is generated once and kept in the build folder; each run works on a fresh copy of it.
// Every figure is the median of the single calls. Recording a sale is compared with the cheapest
// durable write SQLite offers by default: one one-row transaction with a rollback journal and
// synchronous FULL, in a scratch file on the same disk, timed in the same run, call for call.

#include "database/db_helper.h"
#include "database/sqlite_access.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

constexpr qint64 kUser = 1;
constexpr int kSales = 200'000;
constexpr int kLinesPerSale = 5;
constexpr int kPendingSales = 2'000;
constexpr int kSalesPerActivity = 5'000;
constexpr int kCashiers = 4;
const QString kOpenActivity = QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000");

// Bump when the generated data changes, so that a stale cached file is not reused.
const QString kTemplateName = QStringLiteral("sales-200k-v1");

QString dataRoot() { return QStringLiteral(BENCH_DATA_DIR); }
QString databaseUnder(const QString& root)
{
    return root + QStringLiteral("/support/databases/") + DBHelper::fileNameForUser(kUser);
}

void usePlatformUnder(const QString& root)
{
    PlatformServices services;
    services.folders = std::make_shared<FoldersUnder>(root);
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = std::make_shared<SystemClock>();
    platform::install(std::move(services));
}

QString activityOfSale(int sale)
{
    const int activity = sale / kSalesPerActivity;
    return activity == kSales / kSalesPerActivity - 1 ? kOpenActivity
                                                      : QStringLiteral("0a0a0a0a-0000-4000-8000-%1").arg(activity, 12, 10, QLatin1Char('0'));
}

QString minuteText(int minute)
{
    return QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(60LL * minute).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

const QStringList kModes = {QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card"),
                            QStringLiteral("cash"), QString()};

void writeSales(SqliteDatabase& db)
{
    auto sale = db.prepare(QStringLiteral(
        "INSERT INTO ventes (id, user_id, caissier_id, caissier_nom, total, montant_recu, monnaie, mode_paiement, "
        "date_vente, synced, tva_enabled, tva_rate, tva_amount, total_ttc, activity_id) "
        "VALUES (?, ?, ?, ?, ?, ?, 0.0, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto line = db.prepare(QStringLiteral(
        "INSERT INTO vente_items (vente_id, user_id, product_id, nom_produit, prix, quantite, subtotal) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kSales; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        double total = 0;
        for (int l = 0; l < kLinesPerSale; ++l) {
            const int product = (i * 7 + l * 13) % 300 + 1;
            const qint64 quantity = 1 + (i + l) % 3;
            const double price = 500.0 * (1 + product % 20);
            total += price * static_cast<double>(quantity);
            line->bind({id, kUser, product, QStringLiteral("Produit %1").arg(product), price, quantity,
                        price * static_cast<double>(quantity)});
            line->execute();
        }
        const int cashier = 1 + i % kCashiers;
        const bool vat = i % 3 == 0;
        const QString mode = kModes[i % kModes.size()];
        sale->bind({id, kUser, cashier, QStringLiteral("Caissier %1").arg(cashier), total, total,
                    mode.isNull() ? SqlValue() : SqlValue(mode), minuteText(i), i >= kSales - kPendingSales ? 0 : 1,
                    vat ? 1 : 0, vat ? 16.0 : 0.0, vat ? total * 0.16 : 0.0, vat ? total * 1.16 : 0.0,
                    activityOfSale(i)});
        sale->execute();
    }
}

void writeActivities(SqliteDatabase& db)
{
    auto activity = db.prepare(QStringLiteral(
        "INSERT INTO activites (id, user_id, date_debut, date_fin, statut, synced) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int a = 0; a < kSales / kSalesPerActivity; ++a) {
        const QString id = activityOfSale(a * kSalesPerActivity);
        const bool open = id == kOpenActivity;
        activity->bind({id, kUser, minuteText(a * kSalesPerActivity),
                        open ? SqlValue() : SqlValue(minuteText((a + 1) * kSalesPerActivity - 1)),
                        open ? QStringLiteral("ouverte") : QStringLiteral("cloturee"), open ? 0 : 1});
        activity->execute();
    }
}

// Generated through the till's own store, so the file has the till's schema and indexes.
void generateTemplate(const QString& root)
{
    QDir(root).removeRecursively();
    usePlatformUnder(root);
    DBHelper& store = DBHelper::instance();
    store.initForUser(kUser);
    SqliteDatabase& db = store.database();
    inTransaction(db, [&] {
        writeSales(db);
        writeActivities(db);
    });
    // Every cashier of the open activity counts, so that a closure goes all the way.
    for (const auto& summary : store.getActivityCashierSummaries(kOpenActivity, kUser)) {
        store.recordCashierActivityCount(kOpenActivity, summary.caissierId, summary.caissierNom,
                                         QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Écart"),
                                         summary.totalVentes + 100, kUser);
    }
    store.reset(); // the last connection's close folds the write-ahead log into the file
}

// Opens a fresh copy of the cached database, generating it the first time.
DBHelper& store()
{
    static DBHelper* ready = [] {
        const QString templateRoot = dataRoot() + QLatin1Char('/') + kTemplateName;
        if (!QFile::exists(databaseUnder(templateRoot)))
            generateTemplate(templateRoot);
        const QString runRoot = dataRoot() + QStringLiteral("/run");
        QDir(runRoot).removeRecursively();
        QDir().mkpath(QFileInfo(databaseUnder(runRoot)).absolutePath());
        QFile::copy(databaseUnder(templateRoot), databaseUnder(runRoot));
        usePlatformUnder(runRoot);
        DBHelper::instance().initForUser(kUser);
        return &DBHelper::instance();
    }();
    return *ready;
}

// Wall time of each call, and the processor time this thread spent in it: on a machine shared with
// other builds the wall time also counts the waits for a core, the processor time does not.
class Samples {
public:
    template <typename Work>
    double time(Work&& work)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds_.push_back(threadCpuSeconds() - cpuStart);
        seconds_.push_back(seconds);
        return seconds;
    }
    double medianMs() { return median(seconds_); }
    double cpuMedianMs() { return median(cpuSeconds_); }

private:
    static double threadCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    static double median(std::vector<double>& values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2] * 1000;
    }

    std::vector<double> seconds_;
    std::vector<double> cpuSeconds_;
};

SqlRow saleOfTheOpenActivity(const QString& id, int cashier)
{
    SqlRow sale;
    sale.append(QStringLiteral("id"), id);
    sale.append(QStringLiteral("activity_id"), kOpenActivity);
    sale.append(QStringLiteral("user_id"), kUser);
    sale.append(QStringLiteral("caissier_id"), cashier);
    sale.append(QStringLiteral("caissier_nom"), QStringLiteral("Caissier %1").arg(cashier));
    sale.append(QStringLiteral("total"), 12500.0);
    sale.append(QStringLiteral("montant_recu"), 15000.0);
    sale.append(QStringLiteral("monnaie"), 2500.0);
    sale.append(QStringLiteral("mode_paiement"), QStringLiteral("cash"));
    sale.append(QStringLiteral("date_vente"), localIsoText(platform::clock().now()));
    sale.append(QStringLiteral("synced"), 0);
    return sale;
}

void BM_RecordSaleWithLinesAgainstFloor(benchmark::State& state)
{
    DBHelper& helper = store();
    const QString floorPath = dataRoot() + QStringLiteral("/run/floor.db");
    QFile::remove(floorPath);
    SqliteDatabase floor(floorPath); // opened as SQLite opens a file by default: rollback journal
    floor.execute(QStringLiteral("PRAGMA synchronous = FULL"));
    floor.execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    auto floorInsert = floor.prepare(QStringLiteral("INSERT INTO t (x) VALUES (?)"));

    Samples recording;
    Samples floorCommits;
    QStringList recorded;
    int n = 0;
    for (auto _ : state) {
        ++n;
        floorCommits.time([&] {
            SqliteTransaction transaction(floor);
            floorInsert->bind({n});
            floorInsert->execute();
            transaction.commit();
        });
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        recorded << id;
        SqlRows lines;
        for (int l = 0; l < kLinesPerSale; ++l) {
            SqlRow line;
            line.append(QStringLiteral("vente_id"), id);
            line.append(QStringLiteral("user_id"), kUser);
            line.append(QStringLiteral("product_id"), l + 1);
            line.append(QStringLiteral("nom_produit"), QStringLiteral("Produit %1").arg(l + 1));
            line.append(QStringLiteral("prix"), 2500.0);
            line.append(QStringLiteral("quantite"), 1);
            line.append(QStringLiteral("subtotal"), 2500.0);
            lines.push_back(std::move(line));
        }
        const SqlRow sale = saleOfTheOpenActivity(id, 1 + n % kCashiers);
        state.SetIterationTime(recording.time([&] { helper.insertVenteWithItems(sale, lines); }));
    }
    // The other benchmarks see the merchant as generated: 2,000 pending sales.
    inTransaction(helper.database(), [&] {
        for (const QString& id : recorded) {
            helper.database().execute(QStringLiteral("DELETE FROM vente_items WHERE vente_id = ?"), {id});
            helper.database().execute(QStringLiteral("DELETE FROM ventes WHERE id = ?"), {id});
        }
    });
    const double recordMs = recording.medianMs();
    const double floorMs = floorCommits.medianMs();
    state.counters["median_ms"] = recordMs;
    state.counters["cpu_median_ms"] = recording.cpuMedianMs();
    state.counters["floor_median_ms"] = floorMs;
    state.counters["ratio_to_floor"] = floorMs > 0 ? recordMs / floorMs : 0;
}

template <typename Work>
void measure(benchmark::State& state, Work&& work)
{
    Samples samples;
    for (auto _ : state)
        state.SetIterationTime(samples.time(work));
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
}

void BM_UnsyncedCount(benchmark::State& state)
{
    DBHelper& helper = store();
    measure(state, [&] { benchmark::DoNotOptimize(helper.getUnsyncedCount()); });
}

// What the sales upload reads before sending its first batch: every pending sale, then the lines of
// ten of them.
void BM_PendingSalesAndOneBatchOfLines(benchmark::State& state)
{
    DBHelper& helper = store();
    measure(state, [&] {
        const SqlRows pending = helper.getUnsyncedVentes();
        for (size_t i = 0; i < 10 && i < pending.size(); ++i)
            benchmark::DoNotOptimize(helper.getVenteItems(*pending[i][QStringLiteral("id")].text(), kUser));
    });
}

void BM_CashierSummaries(benchmark::State& state)
{
    DBHelper& helper = store();
    measure(state, [&] { benchmark::DoNotOptimize(helper.getActivityCashierSummaries(kOpenActivity, kUser)); });
}

void BM_Closure(benchmark::State& state)
{
    DBHelper& helper = store();
    Samples samples;
    for (auto _ : state) {
        state.PauseTiming();
        helper.database().execute(QStringLiteral("UPDATE activites SET statut = 'ouverte', date_fin = NULL WHERE id = ?"),
                                  {kOpenActivity});
        state.ResumeTiming();
        state.SetIterationTime(samples.time([&] { helper.closeActivity(kOpenActivity); }));
    }
    helper.database().execute(QStringLiteral("UPDATE activites SET statut = 'ouverte', date_fin = NULL WHERE id = ?"),
                              {kOpenActivity});
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
}

} // namespace

BENCHMARK(BM_RecordSaleWithLinesAgainstFloor)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsyncedCount)->UseManualTime()->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PendingSalesAndOneBatchOfLines)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CashierSummaries)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Closure)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
