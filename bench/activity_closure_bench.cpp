// The activity screens on a busy merchant (sales_fixture.h): an open activity of 5,000 sales by 4
// cashiers in a file of 200,000 sales.
//
// - Opening the closure screen: from its construction to its first frame drawn with the figures, once
//   the layouts they asked for have run (the window at 1280 × 720, the till's fonts, the offscreen
//   platform). Once again and again on the same store connection, and once per fresh connection, as
//   a till that has been selling for hours opens it for the first time: SQLite's cache then holds none
//   of the activity's pages (the system's file cache still does).
// - The activity report: reading the product quantities, composing the text and styling it into
//   ESC/POS bytes; and the same through the screen's own print call, up to the printer plug-in.
// - Opening the history: every closed activity with its turnover and count records.
//
// Every figure is the median of the single calls, in wall time and in this thread's processor time;
// first_ms and first_cpu_ms are the first call's, before SQLite's cache holds what the calls read.

#include "sales_fixture.h"

#include "pages/activity_closure_page.h"
#include "pages/activity_closure_page_state.h"
#include "pages/activity_details_sheet.h"
#include "pages/activity_history_page_state.h"
#include "pages/activity_report.h"
#include "platform/platform.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer/ticket_builder.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using namespace sales_fixture;

// Counts the bytes that reach the printer; prints nothing.
class CountingPrinter final : public RawPrinting {
public:
    QStringList listPrinters() override { return {QStringLiteral("POS-58")}; }
    std::optional<QString> printRaw(const QString&, const QByteArray& bytes) override
    {
        bytesPrinted += bytes.size();
        return std::nullopt;
    }
    std::atomic<qint64> bytesPrinted{0};
};

CountingPrinter& printer()
{
    static CountingPrinter instance;
    return instance;
}

// The store of the fixture, plus what the screens read: the merchant, the active cashier, the company
// and a printer.
DBHelper& prepared()
{
    static DBHelper* ready = [] {
        DBHelper& helper = store();
        PlatformServices services = platform::services();
        services.preferences = std::make_shared<PreferencesStore>();
        services.rawPrinting = &printer();
        platform::install(std::move(services));
        PreferencesStore& preferences = platform::preferences();
        preferences.setInt(QStringLiteral("user_id"), kUser);
        preferences.setString(QStringLiteral("active_caissier_id"), QStringLiteral("1"));
        preferences.setString(QStringLiteral("active_caissier_nom"), QStringLiteral("Caissier 1"));
        preferences.setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab Doré"));
        preferences.setString(QStringLiteral("company_address"), QStringLiteral("Av. du Commerce 12, Gombe"));
        preferences.setString(QStringLiteral("phone"), QStringLiteral("+243 812 345 678"));
        DesktopPrinterService::instance().connectAndSave(QStringLiteral("POS-58"));
        return &helper;
    }();
    return *ready;
}

template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> result;
    QEventLoop loop;
    auto runner = [](QCoro::Task<T> inner, std::optional<T>* out, QEventLoop* quit) -> QCoro::Task<void> {
        out->emplace(co_await std::move(inner));
        quit->quit();
    }(std::move(task), &result, &loop);
    if (!result)
        loop.exec();
    return *result;
}

// A laid-out card asks its parent's layout, which asks the scroll area's: three rounds settle them.
constexpr int kLayoutRounds = 3;

// Opens the closure screen until its first frame with the figures is drawn, once per iteration; with
// `freshConnection`, on a store connection opened again just before (outside the timing).
void openClosureScreens(benchmark::State& state, Samples& samples, bool freshConnection)
{
    DBHelper& helper = prepared();
    for (auto _ : state) {
        if (freshConnection) {
            helper.closeDB();
            helper.initForUser(kUser);
        }
        std::unique_ptr<ActivityClosurePage> page;
        state.SetIterationTime(samples.time([&] {
            page = std::make_unique<ActivityClosurePage>(kUser, kOpenActivity, QStringLiteral("CDF"));
            page->resize(1280, 720);
            page->show();
            while (page->state().isLoading())
                QCoreApplication::processEvents();
            // The layouts the figures asked for run before the window paints them: a frame grabbed
            // earlier shows cards not yet placed and amounts cut, which nobody sees.
            for (int round = 0; round < kLayoutRounds; ++round)
                QCoreApplication::processEvents();
            benchmark::DoNotOptimize(page->grab());
        }));
        if (page->state().loadError() || page->state().summaries().size() != kCashiers)
            state.SkipWithError("the closure screen did not load the activity");
        page.reset();
        QCoreApplication::processEvents();
    }
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
}

void BM_OpenClosureScreenToFirstFrame(benchmark::State& state)
{
    Samples samples;
    openClosureScreens(state, samples, false);
    state.counters["first_ms"] = samples.firstMs();
    state.counters["first_cpu_ms"] = samples.firstCpuMs();
}

void BM_OpenClosureScreenOnAFreshStoreConnection(benchmark::State& state)
{
    Samples samples;
    openClosureScreens(state, samples, true);
    state.counters["max_ms"] = samples.maxMs();
}

void BM_ReportToBytes(benchmark::State& state)
{
    DBHelper& helper = prepared();
    ActivityClosurePageState screen(kUser, kOpenActivity, QStringLiteral("CDF"));
    screen.loadData();
    Samples samples;
    qint64 bytes = 0;
    for (auto _ : state) {
        state.SetIterationTime(samples.time([&] {
            activity_report::Inputs inputs;
            inputs.companyName = QStringLiteral("Snack-Bar Le Baobab Doré");
            inputs.dateDebut = screen.activity()[QStringLiteral("date_debut")].text();
            inputs.closedAt = QDateTime::currentDateTime();
            inputs.currencyLabel = screen.currency();
            inputs.figures = screen.figures();
            inputs.summaries = screen.summaries();
            inputs.products = helper.getActivityProductQuantities(kOpenActivity, kUser);
            bytes = TicketBuilder::buildDailyReport(std::nullopt, activity_report::compose(inputs)).size();
        }));
    }
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
    state.counters["first_ms"] = samples.firstMs();
    state.counters["first_cpu_ms"] = samples.firstCpuMs();
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PrintActivityReportFromTheScreen(benchmark::State& state)
{
    prepared();
    ActivityClosurePageState screen(kUser, kOpenActivity, QStringLiteral("CDF"));
    screen.loadData();
    Samples samples;
    for (auto _ : state) {
        bool printed = false;
        state.SetIterationTime(samples.time([&] { printed = runToEnd(screen.printActivityReport()); }));
        if (!printed)
            state.SkipWithError("the report did not print");
    }
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
    state.counters["first_ms"] = samples.firstMs();
    state.counters["first_cpu_ms"] = samples.firstCpuMs();
}

void BM_LoadHistory(benchmark::State& state)
{
    prepared();
    ActivityHistoryPageState history(kUser, QStringLiteral("CDF"), createActivityDetailsView);
    Samples samples;
    for (auto _ : state)
        state.SetIterationTime(samples.time([&] { history.load(); }));
    state.counters["median_ms"] = samples.medianMs();
    state.counters["cpu_median_ms"] = samples.cpuMedianMs();
    state.counters["first_ms"] = samples.firstMs();
    state.counters["first_cpu_ms"] = samples.firstCpuMs();
    state.counters["activities"] = static_cast<double>(history.activities().size());
}

} // namespace

BENCHMARK(BM_OpenClosureScreenToFirstFrame)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenClosureScreenOnAFreshStoreConnection)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportToBytes)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintActivityReportFromTheScreen)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHistory)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    theme::apply(application);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
