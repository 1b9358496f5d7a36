/*
 * Starts the demo back office as a child process on a port the system picks, reads that port from
 * its first output, and stops the process when the object is destroyed. Every HTTP call goes
 * through exchange, which blocks on a coroutine by running the event loop; admin, requests and
 * signIn are built on it. BackofficeEnvironment creates one server for the whole test program in
 * SetUp and drops it in TearDown. server() only works in a test file that has registered that
 * environment.
 */
#include "support/backoffice_server.h"

#include "support/await_task.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>

namespace {

// The access manager lives in the coroutine frame, so it outlives the reply it sends. JSON is the
// default Content-Type only when there is a body and the caller set no type of its own. A reply
// with no HTTP status, such as a refused connection, yields status 0.
QCoro::Task<std::pair<int, QByteArray>> exchangeAsync(QByteArray method, QString url, QByteArray body,
                                                      QList<std::pair<QByteArray, QByteArray>> headers)
{
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(url)};
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
        request.setRawHeader("Content-Type", "application/json");
    // The reply is declared after the manager, so it is destroyed first, while its manager still
    // exists.
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(request, method, body));
    co_await reply.get();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return std::pair<int, QByteArray>(status, reply->readAll());
}

} // namespace

std::pair<int, QByteArray> BackofficeServer::exchange(const QByteArray& method, const QString& url,
                                                      const QByteArray& body,
                                                      const QList<std::pair<QByteArray, QByteArray>>& headers)
{
    // Blocks the caller until the exchange ends; an exception thrown inside the coroutine is
    // rethrown here.
    return awaitTask(exchangeAsync(method, url, body, headers));
}

BackofficeServer::BackofficeServer(const QStringList& extraArguments)
{
    // CTest names the executable; run by hand, a test finds it in the build tree beside tests/.
    QString executable = qEnvironmentVariable("BRINDOVEL_BACKOFFICE");
    if (executable.isEmpty())
        executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/backoffice");
    // Merged channels, so the port can be found whether the server prints it on standard output or
    // on standard error.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(executable, QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                           data_.path(), QStringLiteral("--quiet")}
                                   + extraArguments);
    if (!process_.waitForStarted())
        throw std::runtime_error("the demo back office did not start");
    // Its first lines say where it listens.
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QByteArray output;
    // Output is accumulated and the pattern is matched against all of it, so a line split across
    // two reads is still found. Each wait allows 30 s for new output.
    while (port_ == 0) {
        if (!process_.waitForReadyRead(30000))
            throw std::runtime_error("the demo back office never said where it listens: " + output.toStdString());
        output += process_.readAll();
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch())
            port_ = static_cast<quint16>(match.captured(1).toUInt());
    }
}

BackofficeServer::~BackofficeServer()
{
    // A polite stop first; after 10 s without an exit the process is killed.
    process_.terminate();
    if (!process_.waitForFinished(10000))
        process_.kill();
}

nlohmann::json BackofficeServer::admin(const QByteArray& method, const QString& pathAndQuery, const nlohmann::json& body)
{
    // A null body sends nothing, so exchange adds no Content-Type either.
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump());
    const auto [status, answer] = exchange(method, siteRoot() + pathAndQuery, payload);
    EXPECT_EQ(status, 200) << pathAndQuery.toStdString() << ": " << answer.toStdString();
    // Parsing without exceptions: an answer that is not JSON gives a discarded value instead of
    // throwing, and a bad status is only a non-fatal expectation.
    return nlohmann::json::parse(answer.toStdString(), nullptr, false);
}

nlohmann::json BackofficeServer::requests(const QString& pathSuffix)
{
    // The suffix is appended to the query as it is, without encoding.
    return admin("GET", QStringLiteral("/__admin/requests?path=") + pathSuffix)["requests"];
}

QString BackofficeServer::signInDemo() { return signIn(demoEmail); }

QString BackofficeServer::signIn(const QString& email, qint64* userId)
{
    const nlohmann::json body = {{"email", email.toStdString()},
                                 {"password", demoPassword.toStdString()},
                                 {"device_id", "test"},
                                 {"device_name", "test"},
                                 {"platform", "windows"}};
    const auto [status, answer] =
        exchange("POST", siteRoot() + QStringLiteral("/api/api_login.php"), QByteArray::fromStdString(body.dump()));
    EXPECT_EQ(status, 200);
    // Unlike admin, this parse throws when the answer is not JSON.
    const nlohmann::json fields = nlohmann::json::parse(answer.toStdString());
    // The user id is optional; pass null to skip it.
    if (userId)
        *userId = fields["user_id"].get<qint64>();
    return QString::fromStdString(fields["api_token"].get<std::string>());
}

void BackofficeEnvironment::SetUp() { server_ = std::make_unique<BackofficeServer>(); }

void BackofficeEnvironment::TearDown() { server_.reset(); }

BackofficeServer& BackofficeEnvironment::server()
{
    if (!server_)
        throw std::runtime_error("no demo back office: register BackofficeEnvironment in this test file");
    return *server_;
}
