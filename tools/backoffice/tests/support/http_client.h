#pragma once
// A blocking HTTP client for tests, over QNetworkAccessManager (what the till uses). Every request has a
// hard limit so that a server that never answers fails the test instead of hanging it.

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpResult {
    int status = 0;                         // 0 when no answer came
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;

    // The body parsed as JSON; null when it is not JSON.
    Json json() const;
};

class HttpClient {
public:
    explicit HttpClient(quint16 port) : port_(port) {}

    HttpResult get(const QString& pathAndQuery, const HeaderList& headers = {});
    HttpResult post(const QString& path, const QByteArray& body, const QByteArray& contentType,
                    const HeaderList& headers = {});
    HttpResult postJson(const QString& path, const Json& body, const HeaderList& headers = {});
    HttpResult send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body = {},
                    const HeaderList& headers = {});

    // Gives up on requests whose answer takes longer than this (0: only the hard limit).
    void setTimeoutMs(int milliseconds) { timeoutMs_ = milliseconds; }

private:
    quint16 port_;
    int timeoutMs_ = 0;
    QNetworkAccessManager manager_;
};
