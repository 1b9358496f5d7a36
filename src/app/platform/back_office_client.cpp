#include "platform/back_office_client.h"

#include "platform/platform.h"
#include "platform/server_json.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

#include <array>
#include <coroutine>
#include <memory>

namespace {

const char* const kTimedOutProperty = "brindovelTimedOut";
const char* const kTooLargeProperty = "brindovelTooLarge";

// How much of an answer Qt's network thread reads ahead of the till: it stops reading the socket until
// the till has taken these bytes, so the server cannot send faster than the answer is counted.
constexpr qint64 kReadAheadBytes = 512 * 1024;

void abortAsTooLarge(QNetworkReply* reply)
{
    if (reply->property(kTooLargeProperty).toBool())
        return;
    reply->setProperty(kTooLargeProperty, true);
    reply->abort();
}

// Takes the bytes that arrived into `received`; past `maxAnswerBytes` the request is aborted and they
// are dropped.
void takeArrivedBytes(QNetworkReply* reply, QByteArray& received, qint64 maxAnswerBytes)
{
    if (reply->property(kTooLargeProperty).toBool())
        return;
    received.append(reply->readAll());
    if (received.size() > maxAnswerBytes) {
        received = QByteArray();
        abortAsTooLarge(reply);
    }
}

bool isOneOf(const QByteArray& name, std::initializer_list<const char*> names)
{
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

bool isUtf8Name(const QByteArray& name) { return isOneOf(name, {"utf-8", "utf8"}); }

bool isAsciiName(const QByteArray& name)
{
    return isOneOf(name, {"us-ascii", "ascii", "us", "iso646-us", "ansi_x3.4-1968", "ansi_x3.4-1986",
                          "iso_646.irv:1991", "iso-ir-6", "ibm367", "cp367", "csascii"});
}

[[noreturn]] void failDecoding(const QByteArray& charset)
{
    throw BackOfficeError(QStringLiteral("Réponse illisible : octets invalides pour le jeu de caractères %1")
                              .arg(QString::fromLatin1(charset)));
}

void requireAcceptableSiteRoot()
{
    const QString& siteRoot = platform::deployment().siteRoot;
    if (!DeploymentSettings::isAcceptableSiteRoot(siteRoot))
        throw BackOfficeError(QStringLiteral("Adresse du back-office refusée (HTTPS exigé) : %1").arg(siteRoot));
}

// What went wrong with a reply that did not deliver a whole HTTP answer; nothing when it did.
void throwIfNoAnswer(QNetworkReply& reply, const QUrl& url, std::optional<std::chrono::milliseconds> limit)
{
    const QString where = url.toString(QUrl::RemoveQuery);
    if (reply.property(kTooLargeProperty).toBool())
        throw BackOfficeAnswerTooLarge(QStringLiteral("Réponse trop volumineuse, interrompue (%1)").arg(where));
    if (reply.property(kTimedOutProperty).toBool()) {
        throw BackOfficeTimeout(QStringLiteral("aucune réponse complète en %1 ms (%2)")
                                    .arg(limit ? limit->count() : 0)
                                    .arg(where));
    }
    const QNetworkReply::NetworkError error = reply.error();
    const QString detail = QStringLiteral("%1 (%2)").arg(reply.errorString(), where);
    const bool transport = error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied
        && error != QNetworkReply::TooManyRedirectsError && error != QNetworkReply::InsecureRedirectError
        && error != QNetworkReply::OperationCanceledError;
    if (transport)
        throw BackOfficeUnreachable(QStringLiteral("Back-office injoignable : ") + detail);
    const bool protocol = error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure;
    if (protocol || error == QNetworkReply::TooManyRedirectsError || error == QNetworkReply::InsecureRedirectError
        || error == QNetworkReply::OperationCanceledError)
        throw BackOfficeError(QStringLiteral("Échange avec le back-office interrompu : ") + detail);
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw BackOfficeError(QStringLiteral("réponse sans statut HTTP (%1)").arg(where));
}

// Resumes once Qt's network thread holds the whole body of a request (it took it from this thread,
// which had to be free for that), or once the reply ended without.
class BodyHandedOver {
public:
    explicit BodyHandedOver(QNetworkReply* reply) : reply_(reply) {}

    bool await_ready() const { return reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connections = std::make_shared<std::array<QMetaObject::Connection, 2>>();
        auto resume = [connections, waiting] {
            for (const QMetaObject::Connection& connection : *connections)
                QObject::disconnect(connection);
            waiting.resume();
        };
        (*connections)[0] = QObject::connect(reply_, &QNetworkReply::uploadProgress, reply_,
                                             [resume](qint64 sent, qint64 total) {
                                                 if (sent == total)
                                                     resume();
                                             });
        (*connections)[1] = QObject::connect(reply_, &QNetworkReply::finished, reply_, resume);
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* reply_;
};

} // namespace

BackOfficeCall::BackOfficeCall() = default;
BackOfficeCall::BackOfficeCall(BackOfficeCall&&) noexcept = default;
BackOfficeCall& BackOfficeCall::operator=(BackOfficeCall&&) noexcept = default;
BackOfficeCall::~BackOfficeCall() = default;

void BackOfficeCall::LaterDeleter::operator()(QNetworkReply* reply) const { reply->deleteLater(); }

std::optional<std::chrono::milliseconds> BackOfficeLimits::forEndpoint(const QString& path) const
{
    if (path == endpoints::login)
        return signIn;
    if (path == endpoints::syncSales)
        return salesUpload;
    if (path == endpoints::syncActivities)
        return activitiesUpload;
    if (path == endpoints::products)
        return catalogue;
    if (path == endpoints::caissiers)
        return cashierList;
    if (path == endpoints::updateSettings)
        return settingsUpload;
    return std::nullopt;
}

qint64 BackOfficeLimits::answerBytesForEndpoint(const QString& path) const
{
    return path == endpoints::products ? catalogueBytes : otherAnswerBytes;
}

QByteArray charsetOf(const QByteArray& contentTypeHeader)
{
    const QList<QByteArray> parts = contentTypeHeader.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value.trimmed().toLower();
    }
    return {};
}

QString decodeBody(const QByteArray& body, const QByteArray& contentTypeHeader)
{
    const QByteArray charset = charsetOf(contentTypeHeader);
    if (isUtf8Name(charset)) {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            failDecoding(charset);
        return text;
    }
    if (isAsciiName(charset)) {
        for (const char byte : body) {
            if (static_cast<unsigned char>(byte) > 0x7F)
                failDecoding(charset);
        }
    }
    // ISO-8859-1 ("iso-8859-1", "latin1", "l1"...), and the fall-back for an absent or unknown charset:
    // every byte is a character.
    return QString::fromLatin1(body);
}

QString BackOfficeReply::text() const { return decodeBody(body, contentType); }

nlohmann::json BackOfficeReply::jsonObject() const
{
    nlohmann::json value = server_json::parse(text().toStdString());
    if (!value.is_object())
        throw BackOfficeError(QStringLiteral("Format de réponse API invalide"));
    return value;
}

BackOfficeClient::BackOfficeClient()
    : network_(std::make_unique<QNetworkAccessManager>()), reach_(std::make_unique<BackOfficeReach>())
{
}

BackOfficeClient::~BackOfficeClient() = default;

QUrl BackOfficeClient::apiUrl(const QString& path, const QString& query)
{
    return QUrl(platform::deployment().apiBase() + path + query);
}

QUrl BackOfficeClient::siteUrl(const QString& serverPath)
{
    // The catalogue gives a path, not an address: a space, "#" or "?" in a file name is part of it.
    const QByteArray encodedPath = QUrl::toPercentEncoding(serverPath, "/");
    return QUrl(platform::deployment().siteRoot + QLatin1Char('/') + QString::fromLatin1(encodedPath), QUrl::StrictMode);
}

QCoro::Task<BackOfficeReply> BackOfficeClient::send(BackOfficeRequest request)
{
    co_return co_await answer(co_await start(std::move(request)));
}

QCoro::Task<BackOfficeCall> BackOfficeClient::start(BackOfficeRequest request)
{
    const QUrl url = apiUrl(request.path, request.query);
    const std::optional<std::chrono::milliseconds> limit = limits_.forEndpoint(request.path);
    const qint64 maxAnswerBytes = limits_.answerBytesForEndpoint(request.path);
    co_return co_await begin(url, std::move(request), limit, maxAnswerBytes);
}

QCoro::Task<BackOfficeReply> BackOfficeClient::fetch(QUrl url, std::optional<std::chrono::milliseconds> limit)
{
    BackOfficeRequest request;
    const qint64 maxAnswerBytes = limits_.pictureBytes;
    const std::chrono::milliseconds timeLimit = limit.value_or(limits_.picture);
    co_return co_await answer(co_await begin(std::move(url), std::move(request), timeLimit, maxAnswerBytes));
}

QCoro::Task<BackOfficeCall> BackOfficeClient::begin(QUrl url, BackOfficeRequest request,
                                                    std::optional<std::chrono::milliseconds> limit,
                                                    qint64 maxAnswerBytes)
{
    BackOfficeCall call;
    call.url_ = url;
    call.limit_ = limit;
    call.maxAnswerBytes_ = maxAnswerBytes;
    call.reach_ = reach_.get();
    try {
        requireAcceptableSiteRoot();
    } catch (...) {
        call.failure_ = std::current_exception();
        co_return std::move(call);
    }

    QNetworkRequest networkRequest(url);
    // API requests carry the token or the password: they never follow a redirect to another server.
    // A picture carries neither.
    const bool apiRequest = !request.path.isEmpty();
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                apiRequest ? QNetworkRequest::SameOriginRedirectPolicy
                                           : QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!request.contentType.isEmpty())
        networkRequest.setRawHeader("Content-Type", request.contentType);
    if (request.acceptJson)
        networkRequest.setRawHeader("Accept", "application/json");
    if (request.token)
        networkRequest.setRawHeader("X-API-TOKEN", request.token->toUtf8());

    const bool post = request.method == BackOfficeRequest::Method::Post;
    QNetworkReply* reply = post ? network_->post(networkRequest, request.body) : network_->get(networkRequest);
    call.reply_.reset(reply);
    // Both the declared length and the bytes that actually arrive count: a chunked answer declares none.
    // The bytes are taken as each piece arrives; Qt's progress signals come too rarely for a cap.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxAnswerBytes] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > maxAnswerBytes)
            abortAsTooLarge(reply);
    });
    auto received = std::make_shared<QByteArray>();
    call.received_ = received;
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, received, maxAnswerBytes] { takeArrivedBytes(reply, *received, maxAnswerBytes); });
    if (limit) {
        // The timer belongs to the reply, so it cannot outlive it; aborting makes the reply finish.
        auto* timer = new QTimer(reply);
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, reply, [reply] {
            reply->setProperty(kTimedOutProperty, true);
            reply->abort();
        });
        timer->start(*limit);
    }

    if (post) {
        // Qt starts a request with a body from the event loop, after whatever this thread does next;
        // delivering that queued start now sends the request at once.
        QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    }
    // Told to the request's reader in the network thread, which exists once the request has started.
    reply->setReadBufferSize(kReadAheadBytes);
    if (post) {
        if (!request.body.isEmpty())
            co_await BodyHandedOver(reply);
    }
    co_return std::move(call);
}

QCoro::Task<BackOfficeReply> BackOfficeClient::answer(BackOfficeCall call)
{
    if (call.failure_)
        std::rethrow_exception(call.failure_);
    QNetworkReply* reply = call.reply_.get();
    co_await reply;

    takeArrivedBytes(reply, *call.received_, call.maxAnswerBytes_);
    try {
        throwIfNoAnswer(*reply, call.url_, call.limit_);
    } catch (const BackOfficeUnreachable&) {
        if (call.reach_)
            call.reach_->noteNoAnswer();
        throw;
    } catch (const BackOfficeTimeout&) {
        if (call.reach_)
            call.reach_->noteNoAnswer();
        throw;
    }
    BackOfficeReply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.body = std::move(*call.received_);
    if (call.reach_)
        call.reach_->noteAnswer(answer.status);
    co_return answer;
}
