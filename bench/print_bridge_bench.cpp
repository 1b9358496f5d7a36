// The local print bridge under load, in this process on 127.0.0.1 (any free port):
// - "/status" answered to wrk (Debian's wrk: 1 thread, 16 keep-alive connections, 5 s per run), in
//   requests per second, and per second of processor time of the bridge's thread;
// - the bridge's peak resident memory growth while a client offers a 1 GiB chunked print body and keeps
//   sending after the refusal until the bridge drops the connection. The client is a second process
//   (this program with --offer-gib PORT ORIGIN), so that its buffers do not count;
// - resident memory after each of three rounds of wrk with 50 keep-alive connections for 8 s, more
//   than the bridge admits at once, and the requests a second of each round;
// - a page's prints sent through each flood of bridge_flood (a second process: keep-alive churn, slow
//   heads, slowloris, slow bodies, bodies held unfinished): how many of 20 were answered 200 within 2 s,
//   their median and slowest latency, and the resident memory the bridge kept once the flood had gone.
//
// Run with scripts/bench print_bridge_bench.

#include "process_status.h"

#include "services/printer/bridge_printers.h"
#include "services/printer/web_print_bridge.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString kOrigin = QStringLiteral("https://app.brindovel.test");

// One printer that takes every job at once and keeps nothing.
class DiscardingPrinter final : public BridgePrinters {
public:
    QCoro::Task<QStringList> listPrinters() override { co_return QStringList{QStringLiteral("POS-80")}; }
    std::optional<QString> savedPrinterName() override { return std::nullopt; }
    int paperWidthMm() override { return 58; }
    QCoro::Task<void> printBytesTo(QString, QByteArray) override { co_return; }
};

std::unique_ptr<WebPrintBridge> startBridge()
{
    WebPrintBridge::Options options;
    options.port = 0;
    options.webOrigins = {kOrigin};
    options.printers = std::make_shared<DiscardingPrinter>();
    auto bridge = std::make_unique<WebPrintBridge>(options);
    if (!bridge->start())
        qFatal("the bridge did not start");
    return bridge;
}

// Runs `program` to its end while this thread's event loop serves the bridge; its standard output.
QByteArray runBeside(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    return process.readAllStandardOutput();
}

void serveFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves until the bridge's last connections are closed, then 2.5 s more: the bridge hands what a flood
// freed back to the system on its next two ticks of a second.
void settle(const WebPrintBridge& bridge)
{
    for (int waited = 0; bridge.openConnections() > 0 && waited < 10'000; waited += 20)
        serveFor(20);
    serveFor(2500);
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// wrk, the load generator; the benchmark is skipped with the reason when it is not installed.
QString findWrk(benchmark::State& state)
{
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty())
        state.SkipWithError("wrk is not installed (scripts/setup installs it)");
    return wrk;
}

// wrk's "Requests/sec:" figure.
const QRegularExpression& wrkRate()
{
    static const QRegularExpression rate(QStringLiteral("Requests/sec:\\s+([0-9.]+)"));
    return rate;
}

void StatusKeepAlive(benchmark::State& state)
{
    const QString wrk = findWrk(state);
    if (wrk.isEmpty())
        return;
    const std::unique_ptr<WebPrintBridge> bridge = startBridge();
    const QString url = QStringLiteral("http://127.0.0.1:%1/status").arg(bridge->serverPort());
    static const QRegularExpression total(QStringLiteral("(\\d+) requests in"));
    static const QRegularExpression errors(QStringLiteral("Non-2xx or 3xx responses: (\\d+)|Socket errors: .*"));
    double requestsPerSecond = 0;
    double requestsPerCpuSecond = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCpuSeconds();
        const QString report = QString::fromUtf8(
            runBeside(wrk, {QStringLiteral("-t1"), QStringLiteral("-c16"), QStringLiteral("-d5s"), url}));
        const double cpuUsed = threadCpuSeconds() - cpuBefore;
        const QRegularExpressionMatch match = wrkRate().match(report);
        if (!match.hasMatch()) {
            state.SkipWithError(qPrintable(QStringLiteral("wrk said: ") + report));
            return;
        }
        if (const QRegularExpressionMatch failed = errors.match(report); failed.hasMatch())
            std::fprintf(stderr, "wrk: %s\n", qPrintable(failed.captured(0)));
        requestsPerSecond = match.captured(1).toDouble();
        requestsPerCpuSecond = total.match(report).captured(1).toDouble() / cpuUsed;
        state.SetIterationTime(5.0);
    }
    state.counters["requests_per_s"] = requestsPerSecond;
    // What the bridge's thread serves per second of processor time it gets: the figure to read when
    // other work shares the cores with the bridge and wrk.
    state.counters["requests_per_cpu_s"] = requestsPerCpuSecond;
}
BENCHMARK(StatusKeepAlive)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

// A program on the machine that retries too eagerly: three rounds of wrk -t2 -c50 -d8s on "/status",
// more connections than the bridge admits; memory after each round, against the memory before the first.
void MemoryAfterChurnRounds(benchmark::State& state)
{
    const QString wrk = findWrk(state);
    if (wrk.isEmpty())
        return;
    const std::unique_ptr<WebPrintBridge> bridge = startBridge();
    const QString url = QStringLiteral("http://127.0.0.1:%1/status").arg(bridge->serverPort());
    runBeside(wrk, {QStringLiteral("-t1"), QStringLiteral("-c4"), QStringLiteral("-d1s"), url}); // first use
    settle(*bridge);
    const qint64 start = statusKilobytes("VmRSS");
    for (auto _ : state) {
        for (int round = 1; round <= 3; ++round) {
            const QString report = QString::fromUtf8(
                runBeside(wrk, {QStringLiteral("-t2"), QStringLiteral("-c50"), QStringLiteral("-d8s"), url}));
            settle(*bridge);
            const std::string name = "round" + std::to_string(round);
            state.counters[name + "_requests_per_s"] = wrkRate().match(report).captured(1).toDouble();
            state.counters[name + "_kept_KiB"] = double(statusKilobytes("VmRSS") - start);
        }
        state.SetIterationTime(24.0);
    }
}
BENCHMARK(MemoryAfterChurnRounds)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

const char* const kFloods[] = {"none", "churn", "slow-heads", "slowloris", "slow-bodies", "held-bodies"};

// Twenty prints through one flood of bridge_flood, each counted when answered 200 within 2 s.
void PrintThroughFlood(benchmark::State& state)
{
    const char* flood = kFloods[state.range(0)];
    const std::unique_ptr<WebPrintBridge> bridge = startBridge();
    const auto run = [&](const char* kind, int prints) {
        const QByteArray report =
            runBeside(QStringLiteral(BRIDGE_FLOOD), {QString::number(bridge->serverPort()), kOrigin, QStringLiteral("POS-80"),
                                                     QString::fromLatin1(kind), QString::number(prints), QStringLiteral("2000")});
        settle(*bridge);
        return nlohmann::json::parse(report.toStdString(), nullptr, false);
    };
    run("none", 5); // what the first prints allocate once
    const qint64 before = statusKilobytes("VmRSS");
    nlohmann::json report;
    for (auto _ : state)
        report = run(flood, 20);
    if (!report.is_object()) {
        state.SkipWithError("bridge_flood gave no report");
        return;
    }
    std::vector<double> latencies = report.value("latenciesMs", std::vector<double>{});
    std::sort(latencies.begin(), latencies.end());
    state.counters["prints_ok_of_20"] = report.value("succeeded", 0);
    state.counters["median_ms"] = latencies.empty() ? -1 : latencies[latencies.size() / 2];
    state.counters["slowest_ms"] = latencies.empty() ? -1 : latencies.back();
    state.counters["kept_KiB"] = double(statusKilobytes("VmRSS") - before);
    state.counters["flood_connections"] = report.value("floodConnections", 0);
    std::string label = flood;
    for (const auto& failure : report.value("failures", std::vector<std::string>{}))
        label += " | " + failure; // what befell the prints that did not get through
    state.SetLabel(label);
}
BENCHMARK(PrintThroughFlood)->DenseRange(0, 5)->Iterations(1)->Unit(benchmark::kSecond);

void PeakMemoryUnderGigabyteChunkedBody(benchmark::State& state)
{
    const std::unique_ptr<WebPrintBridge> bridge = startBridge();
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList clientArguments{QStringLiteral("--offer-gib"), QString::number(bridge->serverPort()), kOrigin};
    runBeside(self, clientArguments); // warms the bridge's first connection up
    const qint64 before = statusKilobytes("VmHWM");
    QByteArray report;
    for (auto _ : state)
        report = runBeside(self, clientArguments);
    const qint64 growth = statusKilobytes("VmHWM") - before;
    const QList<QByteArray> fields = report.trimmed().split(' ');
    state.counters["peak_growth_KiB"] = double(growth);
    state.counters["offered_MiB"] = fields.value(0).toDouble() / (1 << 20);
    state.counters["status_413"] = fields.value(1) == "413" ? 1 : 0;
}
BENCHMARK(PeakMemoryUnderGigabyteChunkedBody)->Iterations(1)->Unit(benchmark::kMillisecond);

// The client of the memory case: a chunked print body of up to 1 GiB, sent on whatever the bridge
// answers, until the bridge closes. Prints the bytes sent and the status read.
int offerGigabyte(quint16 port, const QByteArray& origin)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(5000))
        return 1;
    socket.write("POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + origin
                 + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray piece = QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, ' ') + "\r\n";
    QByteArray answer;
    qint64 sent = 0;
    while (sent < (qint64(1) << 30) && socket.state() == QAbstractSocket::ConnectedState) {
        socket.write(piece);
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForBytesWritten(1000);
        sent += 256 * 1024;
        answer += socket.readAll();
    }
    socket.waitForReadyRead(200);
    answer += socket.readAll();
    std::printf("%lld %s\n", static_cast<long long>(sent), answer.mid(9, 3).constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--offer-gib")
        return offerGigabyte(static_cast<quint16>(QByteArray(argv[2]).toUInt()), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
