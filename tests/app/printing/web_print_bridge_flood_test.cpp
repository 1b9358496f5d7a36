// The print bridge under floods of connections, over real sockets on 127.0.0.1: bridge_flood, a second
// process, floods the bridge of this process (keep-alive churn past the connection limit, slow heads,
// slowloris, slow bodies, bodies held unfinished) and sends a page's twenty prints through each flood.
// The prints must get through, the flood must print nothing, and once the flood has gone the bridge
// must hold no more memory than before it.

#include "services/printer/web_print_bridge.h"

#include "support/fake_bridge_printers.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

const QString kBackOffice = QStringLiteral("https://app.brindovel.test");

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void runEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

void serveUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    for (auto waited = 0ms; !done() && waited < limit; waited += 20ms)
        runEventLoopFor(20ms);
}

class WebPrintBridgeFloodTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WebPrintBridge::Options options;
        options.port = 0;
        options.webOrigins = {kBackOffice};
        options.printers = printers;
        bridge = std::make_unique<WebPrintBridge>(options);
        ASSERT_TRUE(bridge->start());
    }

    // Runs bridge_flood to its end while this thread serves the bridge; its report. A print counts as
    // through when it is answered within 10 s: the test is about getting through, not about speed.
    nlohmann::json flood(const QString& kind, int prints)
    {
        QProcess client;
        client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QEventLoop loop;
        QObject::connect(&client, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&client, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(120s, &loop, &QEventLoop::quit);
        client.start(QStringLiteral(BRIDGE_FLOOD),
                     {QString::number(bridge->serverPort()), kBackOffice, QStringLiteral("POS-80"), kind,
                      QString::number(prints), QStringLiteral("10000")});
        loop.exec();
        client.kill();
        client.waitForFinished();
        return nlohmann::json::parse(client.readAllStandardOutput().toStdString(), nullptr, false);
    }

    // Serves until the flood's last connections are closed.
    void settle()
    {
        serveUntil([this] { return bridge->openConnections() == 0; }, 10s);
        runEventLoopFor(100ms); // closed connections are deleted on a later turn of the loop
    }

    std::shared_ptr<FakeBridgePrinters> printers = std::make_shared<FakeBridgePrinters>();
    std::unique_ptr<WebPrintBridge> bridge;
};

TEST_F(WebPrintBridgeFloodTest, PrintsGetThroughEveryFloodAndMemoryComesBack)
{
    // A first round without flood: what the first prints allocate once is not a flood's doing.
    ASSERT_EQ(flood(QStringLiteral("none"), 5).value("succeeded", 0), 5);
    settle();

    const struct {
        const char* kind;
        int width; // the flood's simultaneous clients
    } floods[] = {
        {"churn", 50}, {"slow-heads", 32}, {"slowloris", 300}, {"slow-bodies", 200}, {"held-bodies", 32},
    };
    for (const auto& f : floods) {
        SCOPED_TRACE(f.kind);
        const qint64 before = residentKiB();
        const std::size_t jobsBefore = printers->jobs.size();
        const nlohmann::json report = flood(QString::fromLatin1(f.kind), 20);
        ASSERT_TRUE(report.is_object()) << "bridge_flood gave no report";
        EXPECT_GE(report.value("succeeded", 0), 19) << report.dump();
        EXPECT_GE(report.value("floodConnections", 0), f.width) << "the flood did not run";
        settle();
        EXPECT_EQ(bridge->openConnections(), 0);
        EXPECT_EQ(printers->jobs.size() - jobsBefore, std::size_t(report.value("succeeded", 0)))
            << "only the page's prints may print";
        // The bridge gives what the flood's bodies held back to the system a second or two after.
        serveUntil([&] { return residentKiB() - before <= 2048; }, 5s);
        EXPECT_LE(residentKiB() - before, 2048) << "memory kept after the flood, in KiB";
    }
}

} // namespace
