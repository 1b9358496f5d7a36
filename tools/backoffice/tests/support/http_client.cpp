/*
 * Makes each request synchronous: send() builds a loopback URL with the port, sets the headers,
 * starts the request and runs a local event loop until the reply finishes or a 20-second timer
 * aborts it, which also finishes the reply. get(), post() and postJson() all end in send(). A
 * reply with no HTTP status leaves status at 0.
 */
#include "http_client.h"

#include <QEventLoop>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int hardLimitMs = 20000;

} // namespace

Json HttpResult::json() const
{
    // Parsing without exceptions yields a discarded value on bad input, which is turned into JSON
    // null.
    Json parsed = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

HttpResult HttpClient::get(const QString& pathAndQuery, const HeaderList& headers)
{
    return send("GET", pathAndQuery, {}, headers);
}

HttpResult HttpClient::post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                            const HeaderList& headers)
{
    HeaderList all = headers;
    // Added last, so this Content-Type replaces any the caller gave, since setRawHeader overrides
    // a header already set.
    all.append({"Content-Type", contentType});
    return send("POST", path, body, all);
}

HttpResult HttpClient::postJson(const QString& path, const Json& body, const HeaderList& headers)
{
    const std::string text = body.dump();
    return post(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())), "application/json", headers);
}

HttpResult HttpClient::send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
                            const HeaderList& headers)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(pathAndQuery)));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (timeoutMs_ > 0)
        request.setTransferTimeout(timeoutMs_);
    QNetworkReply* reply = manager_.sendCustomRequest(request, method, body);

    QEventLoop loop;
    QTimer hardLimit;
    hardLimit.setSingleShot(true);
    QObject::connect(&hardLimit, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    hardLimit.start(hardLimitMs);
    // A reply that has already finished will not emit finished again, and the loop would then wait
    // for the hard limit.
    if (!reply->isFinished())
        loop.exec();

    HttpResult result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    result.body = reply->readAll();
    result.contentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    return result;
}
