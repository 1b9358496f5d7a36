#pragma once
// The till's HTTP client for the merchant's back office.
//
// Every request goes to the site root ("<site root>/api" + endpoint path for the API, "<site root>/" +
// path for images). TLS certificates are always verified; plain HTTP is sent only to a loopback site
// root (the demo back office). A request either ends with the HTTP answer (whatever its status) or
// raises one of the errors below; the caller decides what a status other than 200 means.
//
// Time limits belong to the endpoints (sign-in, sales and settings uploads 15 s, activities upload 20 s,
// cashier list and pictures 30 s, catalogue 2 min; the report queries wait without one). They are real:
// the request is aborted when its limit passes, by a precise timer (a coarse one fires up to 5 % early).
// Tests set short limits. Answers are bounded in size too: their bytes are counted as they arrive and
// the request is aborted at the cap, while Qt's network thread reads only as fast as the till takes the
// bytes, so an answer without a declared length cannot pile up in memory either.
//
// Every request that ends tells the client's BackOfficeReach whether the back office answered.
//
// API requests follow redirects only to the same origin: they carry the token or the password.

#include "platform/app_error.h"
#include "platform/back_office_reach.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// The endpoints, appended to the API base.
namespace endpoints {
inline const QString login = QStringLiteral("/api_login.php");
inline const QString products = QStringLiteral("/get_products_plivane.php");
inline const QString caissiers = QStringLiteral("/get_caissiers_plivane.php");
inline const QString syncSales = QStringLiteral("/sync_sales.php");
inline const QString syncActivities = QStringLiteral("/sync_activities.php");
inline const QString updateSettings = QStringLiteral("/update_settings.php");
inline const QString lastSales = QStringLiteral("/get_last_sales.php");
inline const QString cancelSale = QStringLiteral("/cancel_sale.php");
inline const QString saleDetails = QStringLiteral("/get_sale_details.php");
inline const QString dailyReport = QStringLiteral("/get_daily_report.php");
inline const QString todaySalesSummary = QStringLiteral("/get_today_sales_summary.php");
} // namespace endpoints

// A request failed before a whole HTTP answer arrived, or its answer could not be read.
class BackOfficeError : public AppError {
public:
    using AppError::AppError;
};

// The server could not be reached, or the connection broke (refused, unknown host, reset, TLS).
class BackOfficeUnreachable : public BackOfficeError {
public:
    using BackOfficeError::BackOfficeError;
};

// No whole answer within the endpoint's time limit; the request was aborted.
class BackOfficeTimeout : public BackOfficeError {
public:
    using BackOfficeError::BackOfficeError;
};

// The answer was longer than its endpoint accepts; it was aborted while it arrived.
class BackOfficeAnswerTooLarge : public BackOfficeError {
public:
    using BackOfficeError::BackOfficeError;
};

struct BackOfficeLimits {
    std::chrono::milliseconds signIn{15000};
    std::chrono::milliseconds salesUpload{15000};
    std::chrono::milliseconds activitiesUpload{20000};
    // The requests of the synchronisation runs: one that hangs would hold the sync gate, and with it
    // every upload, until the till restarts. The catalogue is the longest answer, on the slowest lines.
    std::chrono::milliseconds catalogue{120000};
    std::chrono::milliseconds cashierList{30000};
    std::chrono::milliseconds settingsUpload{15000};
    std::chrono::milliseconds picture{30000};

    // The largest answer accepted: the catalogue lists every product of the merchant (tens of MB for a
    // big one), a picture is a picture, every other answer is a few kilobytes. A longer answer is
    // aborted while it arrives, so it never fills the memory.
    qint64 catalogueBytes = 256LL << 20;
    qint64 pictureBytes = 16LL << 20;
    qint64 otherAnswerBytes = 8LL << 20;

    // The limit of an endpoint path; nothing for the report queries, which wait without limit.
    std::optional<std::chrono::milliseconds> forEndpoint(const QString& path) const;
    qint64 answerBytesForEndpoint(const QString& path) const;
};

struct BackOfficeRequest {
    enum class Method { Get, Post };

    Method method = Method::Get;
    QString path;                  // one of `endpoints`
    QString query;                 // "?user_id=3&since=...", already percent-encoded, or empty
    QByteArray body;               // POST only
    QByteArray contentType;        // the "Content-Type" header, none when empty
    bool acceptJson = false;       // "Accept: application/json"
    std::optional<QString> token;  // the "X-API-TOKEN" header, in clear for this request only
};

struct BackOfficeReply {
    int status = 0;
    QByteArray contentType;  // the answer's "Content-Type" header
    QByteArray body;

    // The body decoded with the charset of its Content-Type (decodeBody).
    QString text() const;
    // text() parsed as JSON; fails unless it is a JSON object.
    nlohmann::json jsonObject() const;
};

// The charset rule of every answer: UTF-8, ISO-8859-1 and US-ASCII under their usual names; Latin-1
// when the header or its charset is absent or names another set. Strict: bytes that are not valid in
// the chosen set raise BackOfficeError.
QString decodeBody(const QByteArray& body, const QByteArray& contentTypeHeader);

// The "charset" parameter of a Content-Type header, lower-cased, without quotes; empty when absent.
QByteArray charsetOf(const QByteArray& contentTypeHeader);

// A request on its way (BackOfficeClient::start); BackOfficeClient::answer awaits what it brings.
// Dropping it aborts the request.
class BackOfficeCall {
public:
    BackOfficeCall(BackOfficeCall&&) noexcept;
    BackOfficeCall& operator=(BackOfficeCall&&) noexcept;
    ~BackOfficeCall();

private:
    friend class BackOfficeClient;
    BackOfficeCall();

    struct LaterDeleter {
        void operator()(QNetworkReply* reply) const;
    };
    std::unique_ptr<QNetworkReply, LaterDeleter> reply_;
    std::shared_ptr<QByteArray> received_; // the body's bytes taken from the reply as they arrived
    qint64 maxAnswerBytes_ = 0;
    QPointer<BackOfficeReach> reach_;
    QUrl url_;
    std::optional<std::chrono::milliseconds> limit_;
    std::exception_ptr failure_; // the request could not even leave; raised by answer()
};

class BackOfficeClient {
public:
    BackOfficeClient();
    ~BackOfficeClient();
    BackOfficeClient(const BackOfficeClient&) = delete;
    BackOfficeClient& operator=(const BackOfficeClient&) = delete;

    const BackOfficeLimits& limits() const { return limits_; }
    void setLimits(const BackOfficeLimits& limits) { limits_ = limits; }
    // Whether the back office answered the last request that ended.
    BackOfficeReach& reach() { return *reach_; }

    // "<site root>/api" + path + query.
    static QUrl apiUrl(const QString& path, const QString& query = {});
    // "<site root>/" + a server path given by the catalogue (product images, logo), percent-encoded but
    // for its slashes.
    static QUrl siteUrl(const QString& serverPath);

    // One API request with the endpoint's time limit.
    QCoro::Task<BackOfficeReply> send(BackOfficeRequest request);
    // The same request in two steps, so that the caller can work while it travels: start() returns once
    // the request is on its way, its body in the hands of Qt's network thread (which asks this thread
    // for it: a caller busy at once would hold the body back); answer() gives what send() would give,
    // its errors included.
    QCoro::Task<BackOfficeCall> start(BackOfficeRequest request);
    static QCoro::Task<BackOfficeReply> answer(BackOfficeCall call);
    // A plain GET of `url` without token (images), within `limit`, or the picture limit when none is given.
    QCoro::Task<BackOfficeReply> fetch(QUrl url, std::optional<std::chrono::milliseconds> limit = std::nullopt);

private:
    QCoro::Task<BackOfficeCall> begin(QUrl url, BackOfficeRequest request,
                                      std::optional<std::chrono::milliseconds> limit, qint64 maxAnswerBytes);

    BackOfficeLimits limits_;
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<BackOfficeReach> reach_;
};
