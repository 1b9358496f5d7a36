// The sales store on a busy merchant (sales_fixture.h): 200,000 recorded sales of 5 lines each, 2,000
// of them still to upload, and an open activity of 5,000 sales by 4 cashiers who have all counted.
//
// Every figure is the median of the single calls. Recording a sale is compared with the cheapest
// durable write SQLite offers by default: one one-row transaction with a rollback journal and
// synchronous FULL, in a scratch file on the same disk, timed in the same run, call for call.

#include "sales_fixture.h"

#include "platform/platform.h"

#include <QFile>
#include <QUuid>

#include <benchmark/benchmark.h>

namespace {

using namespace sales_fixture;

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
    const QString floorPath = runRoot() + QStringLiteral("/floor.db");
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
