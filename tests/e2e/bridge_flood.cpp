// Floods a print bridge on 127.0.0.1 with connections and sends a page's prints through the flood, for
// the bridge's flood tests and its benchmark. The bridge runs in another process, so that what this
// client holds never counts in the bridge's memory.
//
//     bridge_flood PORT ORIGIN PRINTER FLOOD PRINTS LIMIT_MS
//
// FLOOD is one of:
//   none         no flood: the prints alone;
//   churn        50 keep-alive clients asking "/status" as fast as answers come, reconnecting at once
//                when cut (what wrk -c50 does);
//   slow-heads   32 clients sending a request head a byte every 50 ms, reconnecting when cut;
//   slowloris    300 clients sending a header line a second, reconnecting when cut;
//   slow-bodies  200 clients sending a 1 MiB print body 8 KiB every 50 ms, reconnecting when cut;
//   held-bodies  32 clients sending all of a 1 MiB print body but its last byte, then waiting,
//                reconnecting when cut.
// The flood takes hold for a second; then PRINTS prints, one after the other, each on a new connection
// as a page's fetch does, from ORIGIN to PRINTER. A print succeeds when "200" comes back within LIMIT_MS
// of its connection's start. Then the flood stops and one line of JSON goes to standard output:
//     {"flood": "...", "prints": 20, "succeeded": 19, "latenciesMs": [...], "failures": ["timeout"],
//      "floodConnections": 1234}
// with the latency of each print that succeeded, what befell the others, and the connections the flood
// opened in all.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <http_parser.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr qsizetype kBodyBytes = 1'048'576;

struct Target {
    quint16 port = 0;
    QByteArray origin;
    QByteArray printer;
};

// Counts the whole HTTP answers a connection receives.
class AnswerCounter {
public:
    AnswerCounter() { reset(); }
    void reset()
    {
        http_parser_init(&parser_, HTTP_RESPONSE);
        parser_.data = this;
    }
    // The answers completed by `bytes`; -1 when they are not HTTP.
    int feed(const QByteArray& bytes)
    {
        static const http_parser_settings settings = [] {
            http_parser_settings s;
            http_parser_settings_init(&s);
            s.on_headers_complete = [](http_parser* parser) {
                static_cast<AnswerCounter*>(parser->data)->status_ = int(parser->status_code);
                return 0;
            };
            s.on_message_complete = [](http_parser* parser) {
                auto* counter = static_cast<AnswerCounter*>(parser->data);
                if (counter->status_ != 100)
                    ++counter->completed_;
                return 0;
            };
            return s;
        }();
        completed_ = 0;
        http_parser_execute(&parser_, &settings, bytes.constData(), size_t(bytes.size()));
        return HTTP_PARSER_ERRNO(&parser_) == HPE_OK ? completed_ : -1;
    }
    int lastStatus() const { return status_; }

private:
    http_parser parser_{};
    int status_ = 0;
    int completed_ = 0;
};

// One client of the flood: connects, misbehaves in its own way, and connects again whenever the bridge
// cuts it off.
class FloodClient : public QObject {
public:
    using Behaviour = std::function<void(FloodClient&)>;

    FloodClient(const Target& target, int* connections, QObject* parent) : QObject(parent), target_(target), connections_(connections)
    {
        QObject::connect(&socket_, &QTcpSocket::connected, this, [this] { onConnected(); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, this, [this] { onAnswer(socket_.readAll()); });
        QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] { reconnectSoon(0ms); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError)
                reconnectSoon(10ms); // refused, or reset: do not spin on a bridge that refuses
        });
        QObject::connect(&ticker_, &QTimer::timeout, this, [this] { onTick(); });
    }
    ~FloodClient() override { stop(); }

    void start() { connectNow(); }
    void stop()
    {
        stopped_ = true;
        ticker_.stop();
        socket_.abort();
    }

protected:
    virtual void onConnected() = 0;
    virtual void onTick() {}
    virtual void onAnswer(const QByteArray&) {}

    void send(const QByteArray& bytes) { socket_.write(bytes); }
    void tickEvery(std::chrono::milliseconds interval) { ticker_.start(interval); }

    const Target& target_;
    QTcpSocket socket_;

private:
    void connectNow()
    {
        if (stopped_)
            return;
        ticker_.stop();
        socket_.abort();
        ++*connections_;
        socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), target_.port);
    }
    void reconnectSoon(std::chrono::milliseconds delay)
    {
        if (stopped_ || reconnecting_)
            return;
        reconnecting_ = true;
        QTimer::singleShot(delay, this, [this] {
            reconnecting_ = false;
            connectNow();
        });
    }

    int* connections_;
    QTimer ticker_;
    bool stopped_ = false;
    bool reconnecting_ = false;
};

QByteArray statusRequest() { return "GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

QByteArray printHead(const Target& target, qsizetype length)
{
    return "POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + target.origin
         + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
}

// A body that is no print request: should one ever arrive whole, it is refused, not printed.
QByteArray padding(qsizetype size) { return QByteArray("{\"pad\":\"") + QByteArray(size - 8, 'x'); }

class ChurnClient final : public FloodClient {
public:
    using FloodClient::FloodClient;

private:
    void onConnected() override
    {
        answers_.reset();
        send(statusRequest());
    }
    void onAnswer(const QByteArray& bytes) override
    {
        const int completed = answers_.feed(bytes);
        for (int i = 0; i < completed; ++i)
            send(statusRequest());
    }
    AnswerCounter answers_;
};

class SlowHeadClient final : public FloodClient {
public:
    using FloodClient::FloodClient;

private:
    void onConnected() override
    {
        sent_ = 0;
        send("POST /print HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: " + target_.origin + "\r\nX-Pad: ");
        tickEvery(50ms);
    }
    void onTick() override { send((++sent_ % 64 == 0) ? "\r\nX-Pad: " : "a"); }
    int sent_ = 0;
};

class SlowlorisClient final : public FloodClient {
public:
    using FloodClient::FloodClient;

private:
    void onConnected() override
    {
        send("GET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        tickEvery(1s);
    }
    void onTick() override { send("X-Slow: 1\r\n"); }
};

class SlowBodyClient final : public FloodClient {
public:
    using FloodClient::FloodClient;

private:
    void onConnected() override
    {
        sent_ = 0;
        send(printHead(target_, kBodyBytes));
        tickEvery(50ms);
    }
    void onTick() override
    {
        static const QByteArray body = padding(kBodyBytes);
        const qsizetype piece = qMin<qsizetype>(8 * 1024, kBodyBytes - sent_);
        if (piece <= 0)
            return;
        send(body.mid(sent_, piece));
        sent_ += piece;
    }
    qsizetype sent_ = 0;
};

class HeldBodyClient final : public FloodClient {
public:
    using FloodClient::FloodClient;

private:
    void onConnected() override
    {
        static const QByteArray allButTheLastByte = padding(kBodyBytes).chopped(1);
        send(printHead(target_, kBodyBytes) + allButTheLastByte);
    }
};

struct Flood {
    const char* name;
    int width;
    std::function<FloodClient*(const Target&, int*, QObject*)> make;
};

template <typename Client>
std::function<FloodClient*(const Target&, int*, QObject*)> maker()
{
    return [](const Target& target, int* connections, QObject* parent) { return new Client(target, connections, parent); };
}

const Flood kFloods[] = {
    {"none", 0, nullptr},
    {"churn", 50, maker<ChurnClient>()},
    {"slow-heads", 32, maker<SlowHeadClient>()},
    {"slowloris", 300, maker<SlowlorisClient>()},
    {"slow-bodies", 200, maker<SlowBodyClient>()},
    {"held-bodies", 32, maker<HeldBodyClient>()},
};

// The page's prints, one after the other, each on a new connection.
class Prints : public QObject {
public:
    Prints(const Target& target, int count, std::chrono::milliseconds limit, std::function<void(Prints&)> done)
        : target_(target), left_(count), limit_(limit), done_(std::move(done))
    {
        static const char ticket[] = "\x1b@Ticket de la page\n\x1dV\x00";
        const QByteArray body = QByteArray(R"({"printer":")") + target.printer + R"(","data":")"
                              + QByteArray(ticket, sizeof ticket - 1).repeated(40).toBase64() + "\"}";
        request_ = printHead(target, body.size()) + body;
        QObject::connect(&socket_, &QTcpSocket::connected, this, [this] { socket_.write(request_); });
        QObject::connect(&socket_, &QTcpSocket::readyRead, this, [this] {
            if (answers_.feed(socket_.readAll()) > 0)
                finish(answers_.lastStatus() == 200 ? QString() : QString::number(answers_.lastStatus()));
        });
        QObject::connect(&socket_, &QTcpSocket::disconnected, this, [this] { finish(QStringLiteral("closed")); });
        QObject::connect(&socket_, &QTcpSocket::errorOccurred, this, [this] { finish(socket_.errorString()); });
        timeout_.setSingleShot(true);
        QObject::connect(&timeout_, &QTimer::timeout, this, [this] { finish(QStringLiteral("timeout")); });
    }

    void start() { next(); }
    const std::vector<double>& latenciesMs() const { return latenciesMs_; }
    const std::vector<std::string>& failures() const { return failures_; }
    int succeeded() const { return int(latenciesMs_.size()); }

private:
    void next()
    {
        if (left_-- <= 0) {
            done_(*this);
            return;
        }
        underway_ = true;
        answers_.reset();
        clock_.start();
        timeout_.start(limit_);
        socket_.connectToHost(QHostAddress(QHostAddress::LocalHost), target_.port);
    }
    // `failure` is empty for a print that went through, else what happened instead.
    void finish(const QString& failure)
    {
        if (!underway_)
            return;
        underway_ = false;
        timeout_.stop();
        if (failure.isEmpty())
            latenciesMs_.push_back(double(clock_.nsecsElapsed()) / 1e6);
        else
            failures_.push_back(failure.toStdString());
        socket_.abort();
        QTimer::singleShot(50ms, this, [this] { next(); });
    }

    const Target& target_;
    int left_;
    std::chrono::milliseconds limit_;
    std::function<void(Prints&)> done_;
    QByteArray request_;
    QTcpSocket socket_;
    AnswerCounter answers_;
    QTimer timeout_;
    QElapsedTimer clock_;
    bool underway_ = false;
    std::vector<double> latenciesMs_;
    std::vector<std::string> failures_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const Flood* flood = nullptr;
    for (const Flood& known : kFloods) {
        if (arguments.size() == 7 && arguments[4] == QLatin1String(known.name))
            flood = &known;
    }
    if (!flood) {
        std::fprintf(stderr, "usage: bridge_flood PORT ORIGIN PRINTER none|churn|slow-heads|slowloris|slow-bodies|held-bodies PRINTS LIMIT_MS\n");
        return 2;
    }
    const Target target{quint16(arguments[1].toUInt()), arguments[2].toUtf8(), arguments[3].toUtf8()};

    int floodConnections = 0;
    std::vector<FloodClient*> clients;
    for (int i = 0; i < flood->width; ++i) {
        clients.push_back(flood->make(target, &floodConnections, &application));
        clients.back()->start();
    }

    // The page is a browser of its own: its prints never wait on the flood's event loop.
    QThread page;
    QObject inPage;
    inPage.moveToThread(&page);
    page.start();
    const int count = arguments[5].toInt();
    const std::chrono::milliseconds limit(arguments[6].toInt());
    nlohmann::json report = {{"flood", flood->name}, {"prints", count}};
    const auto printsDone = [&](Prints& prints) {
        report["succeeded"] = prints.succeeded();
        report["latenciesMs"] = prints.latenciesMs();
        report["failures"] = prints.failures();
        prints.deleteLater();
        QMetaObject::invokeMethod(&application, [&] {
            for (FloodClient* client : clients)
                client->stop();
            report["floodConnections"] = floodConnections;
            std::printf("%s\n", report.dump().c_str());
            std::fflush(stdout);
            application.quit();
        }, Qt::QueuedConnection);
    };
    QTimer::singleShot(flood->width > 0 ? 1s : 0s, &inPage, [&] { (new Prints(target, count, limit, printsDone))->start(); });
    const int status = application.exec();
    page.quit();
    page.wait();
    return status;
}
