// The local print bridge under load, in this process on 127.0.0.1 (any free port):
// - "/status" answered to wrk (Debian's wrk: 1 thread, 16 keep-alive connections, 5 s per run), in
//   requests per second, and per second of processor time of the bridge's thread;
// - the bridge's peak resident memory growth while a client offers a 1 GiB chunked print body and keeps
//   sending after the refusal until the bridge drops the connection. The client is a second process
//   (this program with --offer-gib PORT ORIGIN), so that its buffers do not count.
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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

const QString kOrigin = QStringLiteral("https://app.brindovel.test");

class NoPrinters final : public BridgePrinters {
public:
    QCoro::Task<QStringList> listPrinters() override { co_return QStringList{}; }
    std::optional<QString> savedPrinterName() override { return std::nullopt; }
    int paperWidthMm() override { return 58; }
    QCoro::Task<void> printBytesTo(QString, QByteArray) override { co_return; }
};

std::unique_ptr<WebPrintBridge> startBridge()
{
    WebPrintBridge::Options options;
    options.port = 0;
    options.webOrigins = {kOrigin};
    options.printers = std::make_shared<NoPrinters>();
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

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void StatusKeepAlive(benchmark::State& state)
{
    const QString wrk = QStandardPaths::findExecutable(QStringLiteral("wrk"));
    if (wrk.isEmpty()) {
        state.SkipWithError("wrk is not installed (scripts/setup installs it)");
        return;
    }
    const std::unique_ptr<WebPrintBridge> bridge = startBridge();
    const QString url = QStringLiteral("http://127.0.0.1:%1/status").arg(bridge->serverPort());
    static const QRegularExpression rate(QStringLiteral("Requests/sec:\\s+([0-9.]+)"));
    static const QRegularExpression total(QStringLiteral("(\\d+) requests in"));
    static const QRegularExpression errors(QStringLiteral("Non-2xx or 3xx responses: (\\d+)|Socket errors: .*"));
    double requestsPerSecond = 0;
    double requestsPerCpuSecond = 0;
    for (auto _ : state) {
        const double cpuBefore = threadCpuSeconds();
        const QString report = QString::fromUtf8(
            runBeside(wrk, {QStringLiteral("-t1"), QStringLiteral("-c16"), QStringLiteral("-d5s"), url}));
        const double cpuUsed = threadCpuSeconds() - cpuBefore;
        const QRegularExpressionMatch match = rate.match(report);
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
