// The print bridge of a real till process, seen from a real browser: a headless Chromium loads a page
// from http://localhost:<port> (a local page, admitted without being named), which lists the printers and
// prints a ticket it built itself through the bridge (CORS preflight included); the ticket must land on the
// till's virtual printer byte for byte. The same page served under a remote site's name (resolved to this
// machine by the browser), an origin the till does not admit, must be refused by the browser. Also: a 1 GiB chunked body leaves the till's memory flat while "/status"
// answers, and a second till started on the same port runs without a bridge.

#include "page_server.h"
#include "support/raw_http_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace std::chrono_literals;
using nlohmann::json;

namespace {

void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit.count()) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The till as the user starts it, with its files and virtual printers in a temporary folder.
class RunningTill {
public:
    RunningTill(const QString& webOrigin, quint16 bridgePort)
    {
        QDir(dir_.path()).mkpath(QStringLiteral("printers/Ticket-58mm"));
        QDir(dir_.path()).mkpath(QStringLiteral("printers/Ticket-80mm"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("BRINDOVEL_HOME"), dir_.filePath(QStringLiteral("home")));
        environment.insert(QStringLiteral("BRINDOVEL_VIRTUAL_PRINTERS"), dir_.filePath(QStringLiteral("printers")));
        environment.insert(QStringLiteral("BRINDOVEL_BRIDGE_PORT"), QString::number(bridgePort));
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput,
                         [this] { output_ += process_.readAllStandardOutput(); });
        process_.start(QStringLiteral(BRINDOVEL_EXECUTABLE), {QStringLiteral("--web-origins=") + webOrigin});
    }
    ~RunningTill()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }

    // The bridge's port once the till says it listens; 0 when it says it could not.
    quint16 waitForBridge()
    {
        static const QRegularExpression listening(QStringLiteral("à l'écoute sur 127\\.0\\.0\\.1:(\\d+)"));
        quint16 port = 0;
        bool refused = false;
        spinUntil([&] {
            const QString text = QString::fromUtf8(output_);
            if (const QRegularExpressionMatch match = listening.match(text); match.hasMatch())
                port = static_cast<quint16>(match.captured(1).toUInt());
            refused = text.contains(QStringLiteral("pont d'impression non démarré"));
            return port != 0 || refused || process_.state() == QProcess::NotRunning;
        }, 30s);
        return port;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    const QByteArray& output() const { return output_; }
    QStringList jobs(const QString& printer) const
    {
        const QDir folder(dir_.filePath(QStringLiteral("printers/") + printer));
        QStringList paths;
        for (const QString& name : folder.entryList({QStringLiteral("*.escpos")}, QDir::Files, QDir::Name))
            paths.append(folder.filePath(name));
        return paths;
    }
    // The most memory the till has held so far (VmHWM), in KiB.
    qint64 peakMemoryKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray output_;
};

// Headless Chromium on one address, in a session of its own so that every process it starts goes
// with it.
class HeadlessChromium {
public:
    explicit HeadlessChromium(const QString& url, const QString& remoteSiteOnThisMachine)
    {
        process_.setChildProcessModifier([] { ::setsid(); });
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start(QStringLiteral(CHROMIUM_EXECUTABLE),
                       {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                        QStringLiteral("--disable-quic"), QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"), QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"), QStringLiteral("--user-data-dir=") + profile_.path(),
                        QStringLiteral("--host-resolver-rules=MAP %1 127.0.0.1").arg(remoteSiteOnThisMachine), url});
    }
    ~HeadlessChromium()
    {
        if (const qint64 pid = process_.processId(); pid > 0)
            ::kill(-static_cast<pid_t>(pid), SIGKILL);
        process_.waitForFinished(5000);
    }
    bool started() { return process_.waitForStarted(10000); }

private:
    QTemporaryDir profile_;
    QProcess process_;
};

// A page the back office could serve: it lists the printers, prints a ticket built in the page,
// posts what happened to "/result" and goes on to `next` (if any).
QByteArray bridgePage(quint16 bridgePort, const QByteArray& ticket, const QString& next)
{
    QByteArray bytes;
    for (const char byte : ticket)
        bytes += QByteArray::number(static_cast<unsigned char>(byte)) + ',';
    return R"(<!doctype html><meta charset="utf-8"><title>Impression</title>
<script>
const bridge = 'http://127.0.0.1:)" + QByteArray::number(bridgePort) + R"(';
const ticket = new Uint8Array([)" + bytes + R"(]);
async function run() {
  const outcome = {origin: location.origin};
  try {
    const answer = await fetch(bridge + '/printers');
    outcome.printers = {status: answer.status, body: await answer.json()};
  } catch (error) { outcome.printers = {failed: String(error)}; }
  try {
    let binary = '';
    for (const byte of ticket) binary += String.fromCharCode(byte);
    const answer = await fetch(bridge + '/print', {method: 'POST', headers: {'Content-Type': 'application/json'},
                                                   body: JSON.stringify({printer: 'Ticket-80mm', data: btoa(binary)})});
    outcome.print = {status: answer.status, body: await answer.json()};
  } catch (error) { outcome.print = {failed: String(error)}; }
  await fetch('/result', {method: 'POST', body: JSON.stringify(outcome)});
  const next = ')" + next.toUtf8() + R"(';
  if (next) location.href = next;
}
run();
</script>)";
}

class PrintBridgeInTheTill : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        pages = std::make_unique<PageServer>();
        ASSERT_NE(pages->port(), 0);
        till = std::make_unique<RunningTill>(QString::fromLatin1(kBackOfficeOrigin), 0);
        bridgePort = till->waitForBridge();
        ASSERT_NE(bridgePort, 0) << till->output().toStdString();
    }
    static void TearDownTestSuite()
    {
        till.reset();
        pages.reset();
    }
    static QString admittedOrigin() { return QStringLiteral("http://localhost:%1").arg(pages->port()); }
    static QString refusedOrigin() { return QStringLiteral("http://%1:%2").arg(QLatin1String(kRemoteSite)).arg(pages->port()); }
    static constexpr const char* kBackOfficeOrigin = "https://app.brindovel.test";
    static constexpr const char* kRemoteSite = "pages.elsewhere.test";

    static inline std::unique_ptr<PageServer> pages;
    static inline std::unique_ptr<RunningTill> till;
    static inline quint16 bridgePort = 0;
};

TEST_F(PrintBridgeInTheTill, AdmittedPagePrintsByteForByteAndAnotherOriginIsRefusedByTheBrowser)
{
    // Code page 850, a centred bold title, an accented letter as the printer's own byte, a cut.
    const QByteArray ticket = QByteArrayLiteral("\x1b@\x1bt\x02\x1b" "a\x01\x1b" "E\x01" "COMMANDE WEB\n\x1b" "E\x00"
                                                "Table 4 - Caf\x82 cr\x8a" "me\n\x1b" "a\x00"
                                                "2 x Th\x82 menthe      3 000 FC\n"
                                                "1 x Beignets          1 500 FC\n\n\n\x1d" "V\x00");
    const QString refusedPage = refusedOrigin() + QStringLiteral("/refused.html");
    pages->setPage("/allowed.html", bridgePage(bridgePort, ticket, refusedPage));
    pages->setPage("/refused.html", bridgePage(bridgePort, "refused", {}));

    HeadlessChromium browser(admittedOrigin() + QStringLiteral("/allowed.html"), QString::fromLatin1(kRemoteSite));
    ASSERT_TRUE(browser.started());
    spinUntil([] { return pages->results().size() >= 2; }, 90s);
    ASSERT_EQ(pages->results().size(), 2) << "the pages did not report in time";

    const json admitted = json::parse(pages->results()[0].toStdString());
    EXPECT_EQ(admitted["origin"], admittedOrigin().toStdString());
    EXPECT_EQ(admitted["printers"], (json{{"status", 200},
                                          {"body", {{"ok", true}, {"printers", {"Ticket-58mm", "Ticket-80mm"}},
                                                    {"saved", ""}, {"widthMm", 58}}}}));
    EXPECT_EQ(admitted["print"], (json{{"status", 200}, {"body", {{"ok", true}}}}));

    const json refused = json::parse(pages->results()[1].toStdString());
    EXPECT_EQ(refused["origin"], refusedOrigin().toStdString());
    EXPECT_TRUE(refused["printers"].contains("failed")) << refused.dump();
    EXPECT_TRUE(refused["print"].contains("failed")) << refused.dump();

    const QStringList jobs = till->jobs(QStringLiteral("Ticket-80mm"));
    ASSERT_EQ(jobs.size(), 1);
    QFile job(jobs.first());
    ASSERT_TRUE(job.open(QIODevice::ReadOnly));
    EXPECT_EQ(job.readAll(), ticket);
    EXPECT_TRUE(till->jobs(QStringLiteral("Ticket-58mm")).isEmpty());
}

TEST_F(PrintBridgeInTheTill, GigabyteChunkedBodyLeavesMemoryFlatAndStatusAnswering)
{
    ASSERT_EQ(RawHttpClient::exchange(bridgePort, httpRequest("GET", "/status")).value_or(HttpReply{}).status, 200);
    const qint64 peakBefore = till->peakMemoryKiB();
    ASSERT_GT(peakBefore, 0);

    RawHttpClient client(bridgePort);
    client.send("POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + admittedOrigin().toUtf8()
                + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray piece = QByteArray::number(256 * 1024, 16) + "\r\n" + QByteArray(256 * 1024, ' ') + "\r\n";
    const qint64 gigabyte = qint64(1) << 30;
    qint64 sent = 0;
    bool statusAnswered = false;
    while (sent < gigabyte && client.sendAll(piece, 5s)) {
        sent += 256 * 1024;
        if (sent == 2 * 1024 * 1024) // the cap is passed: the till is refusing and dropping the rest
            statusAnswered = RawHttpClient::exchange(bridgePort, httpRequest("GET", "/status")).value_or(HttpReply{}).status == 200;
    }
    const std::optional<HttpReply> reply = client.next(2s);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 413);
    EXPECT_TRUE(client.waitClosed(5s));
    EXPECT_LT(sent, gigabyte) << "the till read the whole body";
    EXPECT_TRUE(statusAnswered);

    const qint64 growthKiB = till->peakMemoryKiB() - peakBefore;
    std::printf("till peak memory before %lld KiB, growth %lld KiB after %lld MiB offered\n",
                static_cast<long long>(peakBefore), static_cast<long long>(growthKiB),
                static_cast<long long>(sent >> 20));
    EXPECT_LE(growthKiB, 8 * 1024);
    EXPECT_TRUE(till->jobs(QStringLiteral("Ticket-80mm")).size() <= 1) << "a refused body printed";
}

TEST_F(PrintBridgeInTheTill, SecondTillOnTheSamePortRunsWithoutBridge)
{
    RunningTill second(QString::fromLatin1(kBackOfficeOrigin), bridgePort);
    EXPECT_EQ(second.waitForBridge(), 0);
    EXPECT_TRUE(second.output().contains("pont d'impression non démarré")) << second.output().toStdString();
    spinUntil([&] { return !second.running(); }, 1500ms);
    EXPECT_TRUE(second.running()) << "the second till stopped";
    EXPECT_EQ(RawHttpClient::exchange(bridgePort, httpRequest("GET", "/status")).value_or(HttpReply{}).status, 200);
}

} // namespace
