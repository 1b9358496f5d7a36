// The till's own work, measured through its state: filtering the catalogue as the cashier types (one
// letter and five letters, over 20,000 and 100,000 products), the catalogue read again after a
// download (how long the window thread is held), and a pay tap until the receipt's bytes
// reach the printer (the sale and its lines recorded, the logo and QR rasters made off the UI thread,
// the ticket built, the job handed to the printer thread).
//
// Run with scripts/bench till_bench.

#include "database/db_helper.h"
#include "platform/sqlite_access.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "pos/pos_home_state.h"
#include "pos/till_screens.h"
#include "ui/ui_services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

#include <time.h>

namespace {

// Screens that answer at once with nothing (no widget, no cashier chosen, no price or server name,
// an empty table pick), so neither the start nor a sale ever waits on a screen.
class SilentScreens final : public TillScreens {
public:
    QWidget* tillScreen() override { return nullptr; }
    QCoro::Task<void> chooseCashier() override { co_return; }
    QCoro::Task<void> lockTill(qint64, QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> askUnitPrice(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> askServerName(QStringList) override { co_return std::nullopt; }
    QCoro::Task<TablePick> pickTable(std::vector<TablesSheetRow>, CancelTable) override { co_return TablePick{}; }
};

// Snack bars are dropped, so nothing measured waits on a message.
class NoMessages final : public MessageHost {
public:
    void showSnackBar(const SnackBarRequest&) override {}
    void hideSnackBar() override {}
};

// Always reports no connection and ignores the listener, so the till never tries a download while
// it is measured.
class Offline final : public ConnectivityMonitor {
public:
    Connectivity current() const override { return Connectivity::None; }
    void setListener(std::function<void(Connectivity)>) override {}
};

// A dialog in a measured path means the sale was refused: the figure would be meaningless.
class RefusingDialogs final : public DialogHost {
public:
    // Answering false means any question asked during a sale turns that sale down.
    QCoro::Task<bool> confirm(ConfirmRequest) override { co_return false; }
    QCoro::Task<void> inform(QString title, QString message, QString) override
    {
        // BM_PayTapToPrinterBytes stops waiting once this text is no longer empty and reports it
        // as the reason the run was skipped.
        lastMessage = title + QStringLiteral(" : ") + message;
        co_return;
    }
    QCoro::Task<QVariant> showDialog(QWidget*, OverlayOptions) override { co_return QVariant(); }
    QCoro::Task<QVariant> showBottomSheet(QWidget*, SheetOptions) override { co_return QVariant(); }
    bool close(QWidget*, QVariant) override { return false; }
    QString lastMessage;
};

// Notes when the bytes of a job arrive, on the printer thread.
class StopwatchPrinter final : public RawPrinting {
public:
    // The only printer listed, whose name matches the usb_printer_name preference set in
    // BM_PayTapToPrinterBytes.
    QStringList listPrinters() override { return {QStringLiteral("POS-80")}; }
    std::optional<QString> printRaw(const QString&, const QByteArray& bytes) override
    {
        // The size is stored before the count rises; the benchmark watches the count to know that
        // a job has arrived.
        lastSize = bytes.size();
        jobs.fetch_add(1);
        return std::nullopt;
    }
    // Atomic because printRaw writes these on the printer thread while the benchmark reads them on
    // the main thread.
    std::atomic<int> jobs{0};
    std::atomic<qsizetype> lastSize{0};
};

// Installs a platform rooted in a fresh temporary folder, with the doubles above standing in for
// the printer, connectivity, messages and dialogs, and opens the database for user 1; the
// destructor undoes these steps in reverse order.
struct BenchTill {
    BenchTill()
    {
        PlatformServices services;
        services.folders = std::make_shared<FoldersUnder>(dir.path());
        services.preferences = std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("support/preferences.json")));
        services.sqlite = std::make_shared<SqliteAccess>();
        services.clock = std::make_shared<SystemClock>();
        services.channels = std::make_shared<NativeChannels>();
        services.backOffice = std::make_shared<BackOfficeClient>();
        services.secrets = std::make_shared<SecretBoxProtection>(
            std::make_shared<KeyFileStore>(dir.filePath(QStringLiteral("support/session.key"))));
        services.deviceInfo = std::make_shared<SystemDeviceInfo>();
        // Plain pointers to members: the destructor uninstalls the platform before these members
        // are destroyed.
        services.rawPrinting = &printer;
        services.connectivity = &offline;
        services.deployment = DeploymentSettings::buildDefaults();
        platform::install(std::move(services));
        // The services in place before are kept so the destructor can put them back.
        previousUi = ui::install({nullptr, &messages, &dialogs});
        // Reset first, so a connection left by an earlier BenchTill is dropped before the store
        // opens for user 1 under the new folders.
        DBHelper::instance().reset();
        DBHelper::instance().initForUser(1);
        // The same user as initForUser and as each generated product's userId.
        platform::preferences().setInt(QStringLiteral("user_id"), 1);
    }
    // The till as it opens offline, after its start-up sequence has read the settings.
    void open()
    {
        // Call this only after the preferences and stored products a benchmark needs have been
        // written, because start reads them.
        state = std::make_unique<POSHomePageState>(screens);
        QCoro::waitFor(state->start());
    }
    ~BenchTill()
    {
        // The state goes first, before the database and the platform it relies on are reset.
        state.reset();
        DBHelper::instance().reset();
        ui::install(previousUi);
        platform::install({});
    }

    // Declared first so it is destroyed after every member that uses files inside it.
    QTemporaryDir dir;
    StopwatchPrinter printer;
    Offline offline;
    NoMessages messages;
    RefusingDialogs dialogs;
    SilentScreens screens;
    ui::Services previousUi;
    std::unique_ptr<POSHomePageState> state;
};

const char* const kBrands[] = {"Primus", "Simba", "Coca-Cola", "Fanta", "Sprite", "Mutzig", "Tembo", "Heineken",
                               "Castel", "Nkoyi", "Vitalo", "Maltina", "Brochette", "Poulet", "Frites", "Pondu"};
const char* const kSizes[] = {"33 cl", "50 cl", "72 cl", "1 L", "1,5 L", "portion", "assiette", "grand"};
const char* const kCategories[] = {"Bières", "Sucreries", "Eaux", "Grillades", "Plats", "Accompagnements", "Vins"};

// A catalogue that is the same on every run: for i = 17 the name is "Simba 50 cl n°17", the
// category "Grillades", the price 500 + 17 × 250 = 4750 and the stock 8. Every 13th product (i =
// 0, 13, 26, …) has no category, and prices run from 500 to 10250.
std::vector<ProductModel> catalogue(int count)
{
    std::vector<ProductModel> products;
    products.reserve(count);
    for (int i = 0; i < count; ++i) {
        ProductModel product;
        product.id = i + 1;
        // The first arg fills %1 and %2 and the second fills %3.
        product.nom = QStringLiteral("%1 %2 n°%3").arg(QString::fromUtf8(kBrands[i % 16]), QString::fromUtf8(kSizes[(i / 16) % 8])).arg(i);
        if (i % 13 != 0)
            product.categorie = QString::fromUtf8(kCategories[i % 7]);
        product.prixVente = 500 + (i % 40) * 250;
        product.stockInitial = i % 9;
        product.userId = 1;
        products.push_back(std::move(product));
    }
    return products;
}

// Parameters: range(0) is the number of products, range(1) the query length (1 or 5 letters).
void BM_Refilter(benchmark::State& bench)
{
    const int products = static_cast<int>(bench.range(0));
    const int letters = static_cast<int>(bench.range(1));
    BenchTill till;
    till.open();
    // The catalogue is handed over in memory; the database is not involved.
    till.state->replaceProducts(catalogue(products));
    // Two queries of the same length that keep different products, so every refilter has work to do.
    const QString queries[2] = {letters == 1 ? QStringLiteral("a") : QStringLiteral("primu"),
                                letters == 1 ? QStringLiteral("e") : QStringLiteral("fanta")};
    till.state->searchProduct(queries[1]);
    till.state->applyFilters(); // the first filter builds the search index once: not what is measured
    int turn = 0;
    int shown = 0;
    for (auto _ : bench) {
        // The two queries alternate, so each iteration's result differs from the one before.
        till.state->searchProduct(queries[turn++ % 2]);
        till.state->applyFilters();
        shown = till.state->visibleProducts().size();
        benchmark::DoNotOptimize(shown);
    }
    // Reports the count from the last iteration only.
    bench.counters["shown"] = shown;
}

// A new till is built in each of the 5 iterations, with timing paused, so only the first
// applyFilters is timed, the one that builds the index.
void BM_FirstRefilterBuildsTheIndex(benchmark::State& bench)
{
    const int products = static_cast<int>(bench.range(0));
    for (auto _ : bench) {
        bench.PauseTiming();
        BenchTill till;
        till.open();
        till.state->replaceProducts(catalogue(products));
        till.state->searchProduct(QStringLiteral("a"));
        bench.ResumeTiming();
        till.state->applyFilters();
        bench.PauseTiming();
        till.state.reset();
        bench.ResumeTiming();
    }
}

// The processor time of the calling thread.
double threadCpuMs()
{
    // Only the main thread's processor time; work done on other threads is not counted.
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    // For example, 1 s and 250,000,000 ns gives 1250 ms.
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// The catalogue read again after a download, until the grid shows it and the cashier's first search
// has been answered: the window thread's processor time for it, and the longest time the window
// thread could not turn its event loop (the gap between two ticks of a 1 ms timer), which is what
// the cashier sees as a freeze.
void BM_StoredCatalogueReloadAfterADownload(benchmark::State& bench)
{
    const int products = static_cast<int>(bench.range(0));
    BenchTill till;
    // The products are stored before open, so the start reads them. The wait below keeps that
    // first read out of the measurement.
    DBHelper::instance().insertProducts(catalogue(products));
    till.open();
    if (!QTest::qWaitFor([&] { return !till.state->isReadingCatalogue(); }, 60000)) {
        bench.SkipWithError("the start's read of the catalogue never ended");
        return;
    }
    // Never reset between iterations, so longest_freeze_ms is the worst gap over all five reloads;
    // windowThread is a sum, divided by the number of iterations when reported.
    double longestGap = 0;
    double windowThread = 0;
    int turn = 0;
    for (auto _ : bench) {
        QElapsedTimer sinceTick;
        QTimer heartbeat;
        // With a 1 ms tick, a 40 ms gap between two ticks means the event loop was held for about
        // 39 ms.
        heartbeat.setTimerType(Qt::PreciseTimer);
        heartbeat.setInterval(1);
        QObject::connect(&heartbeat, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        bool ended = false;
        bool shown = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuMs();
        sinceTick.start();
        heartbeat.start();
        // Started from the event loop, as a download's end starts it.
        QTimer::singleShot(0, [&] {
            till.state->reloadStoredCatalogue(1).then([&](bool result) {
                shown = result;
                till.state->searchProduct(turn++ % 2 ? QStringLiteral("a") : QStringLiteral("e"));
                till.state->applyFilters();
                ended = true;
            });
        });
        // WaitForMoreEvents lets the thread sleep while idle, so waiting does not add to its
        // processor time.
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        windowThread += threadCpuMs() - cpuBefore;
        bench.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        heartbeat.stop();
        // Includes the stretch from the last tick to the end.
        longestGap = std::max(longestGap, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        // The grid must hold exactly the stored count, or the measured reload did not read the
        // whole catalogue.
        if (!shown || static_cast<int>(till.state->allProducts().size()) != products) {
            bench.SkipWithError("the catalogue read again is not the one stored");
            return;
        }
    }
    bench.counters["longest_freeze_ms"] = longestGap;
    bench.counters["window_thread_cpu_ms"] = benchmark::Counter(windowThread, benchmark::Counter::kAvgIterations);
}

void BM_PayTapToPrinterBytes(benchmark::State& bench)
{
    BenchTill till;
    PreferencesStore& preferences = platform::preferences();
    preferences.setString(QStringLiteral("usb_printer_name"), QStringLiteral("POS-80"));
    preferences.setInt(QStringLiteral("usb_printer_width_mm"), 80);
    preferences.setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab Doré"));
    preferences.setString(QStringLiteral("company_address"), QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa"));
    preferences.setString(QStringLiteral("phone"), QStringLiteral("+243 81 234 5678"));
    const QString logo = QDir(till.dir.path()).filePath(QStringLiteral("logo.png"));
    // BENCH_LOGO is a path fixed at build time; the logo is copied into the temporary folder and
    // the preference points to the copy.
    QFile::copy(QStringLiteral(BENCH_LOGO), logo);
    preferences.setString(QStringLiteral("company_logo"), logo);
    // Saved before open, as the start reads the settings.
    DBHelper::instance().saveCurrencySettings(QStringLiteral("CDF"), std::nullopt, 1, 2850);
    till.open();
    const std::vector<ProductModel> products = catalogue(3);

    for (auto _ : bench) {
        // The cart is filled again with the same three products in each iteration.
        for (const ProductModel& product : products)
            till.state->addToCart(product);
        // Paid in USD, with 20 received.
        till.state->setPaymentCurrency(QStringLiteral("USD"));
        till.state->setReceivedText(QStringLiteral("20"));
        const int jobsBefore = till.printer.jobs.load();
        QElapsedTimer clock;
        clock.start();
        till.state->printSale();
        // Waits until the printer's count rises or a dialog message appears; each processEvents
        // call lasts at most 1 ms, so the atomic count is checked often.
        while (till.printer.jobs.load() == jobsBefore && till.dialogs.lastMessage.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!till.dialogs.lastMessage.isEmpty()) {
            bench.SkipWithError(till.dialogs.lastMessage.toUtf8().constData());
            break;
        }
        // The time stops when the bytes arrive, not when the sale ends. Waiting on isProcessing
        // afterwards keeps the next iteration from starting while the last sale is still running.
        bench.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        if (!QTest::qWaitFor([&] { return !till.state->isProcessing(); }, 5000))
            bench.SkipWithError("the sale never finished");
    }
    bench.counters["ticket_bytes"] = static_cast<double>(till.printer.lastSize.load());
}

} // namespace

// Four runs: 20,000 or 100,000 products, each with 1- and 5-letter queries.
BENCHMARK(BM_Refilter)->ArgsProduct({{20000, 100000}, {1, 5}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRefilterBuildsTheIndex)->Arg(20000)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
// UseManualTime makes the reported time the one passed to SetIterationTime.
BENCHMARK(BM_StoredCatalogueReloadAfterADownload)->Arg(20000)->Arg(100000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayTapToPrinterBytes)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is already chosen, so the benchmarks run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Created before any benchmark runs, since the till's widgets and event loop need it.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
