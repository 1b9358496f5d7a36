/*
 * Signs a merchant in. It builds the device identity from a random id kept in the preferences and
 * from the computer and application names, then posts that identity with the credentials. The
 * answer becomes a SignInOutcome that holds either the user id or a log line plus a French message
 * for the user. Transport failures, unreadable bodies and refusals all become outcomes, not
 * exceptions. A success stores the user id, the protected token, the company name, the check time
 * and the device id together, but only while the session ticket taken before the request is still
 * current.
 */
#include "services/sign_in_service.h"

#include "database/db_helper.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/server_json.h"
#include "platform/session.h"
#include "services/debug_log_service.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString kUnreachableMessage = QStringLiteral("Impossible de joindre le serveur — vérifiez votre connexion.");
const QString kTimeoutMessage = QStringLiteral("Le serveur met trop de temps à répondre. Réessayez.");
const QString kUnexpectedMessage = QStringLiteral("Erreur inattendue. Réessayez.");

// A failure carries no user id: the log line goes to the diagnostic log and the message goes to
// the user.
SignInOutcome failure(const QString& logLine, const QString& message) { return {std::nullopt, logLine, message}; }

SignInOutcome unexpected(const QString& error)
{
    return failure(QStringLiteral("❌ Login erreur inattendue: ") + error, kUnexpectedMessage);
}

// A body that failed to parse may still carry a token; the diagnostic log must never show one.
QString withoutToken(QString text)
{
    static const QRegularExpression token(QStringLiteral(R"(("api_token"\s*:\s*")[^"]*)"));
    // The capture keeps the key and its opening quote and replaces only the value: "api_token":
    // "abc" becomes "api_token": "***".
    return text.replace(token, QStringLiteral("\\1***"));
}

// Everything is checked before anything is stored, and everything is stored in one change.
qint64 storeSession(const nlohmann::json& answer, const QString& sentDeviceId)
{
    const auto userId = answer.find("user_id");
    // user_id must be a JSON integer, so 12.0 or "12" is refused before anything is written.
    if (userId == answer.end() || !userId->is_number_integer())
        throw AppError(QStringLiteral("« user_id » absent ou non entier dans la réponse"));
    const auto token = answer.find("api_token");
    if (token == answer.end() || !token->is_string())
        throw AppError(QStringLiteral("« api_token » absent ou non textuel dans la réponse"));
    const auto companyName = answer.find("company_name");
    // company_name may be absent or null, in which case it is stored as empty text, but it may not
    // be a number or an object.
    if (companyName != answer.end() && !companyName->is_string() && !companyName->is_null())
        throw AppError(QStringLiteral("« company_name » non textuel dans la réponse"));
    const qint64 id = userId->get<qint64>();
    // The token is stored in the form session::protectedToken gives, not as received.
    const QString storedToken = session::protectedToken(QString::fromStdString(token->get<std::string>()));

    // The device id stored is the one sent with this request, passed down rather than read again.
    platform::preferences().setMany({
        {session::kUserIdKey, id},
        {QStringLiteral("company_name"), server_json::textField(answer, "company_name").value_or(QString())},
        {session::kApiTokenKey, storedToken},
        {QStringLiteral("last_online_check"), localIsoText(platform::clock().now())},
        {QStringLiteral("device_id"), sentDeviceId},
    });
    return id;
}

SignInOutcome readAnswer(const BackOfficeReply& reply, const QString& sentDeviceId)
{
    QString text;
    nlohmann::json answer;
    bool readable = true;
    try {
        text = reply.text();
        answer = server_json::parse(text.toStdString());
    } catch (const BackOfficeError&) {
        // If reply.text() itself failed, text is still empty and the raw bytes are logged as
        // Latin-1; a body that decoded but did not parse keeps its decoded text.
        if (text.isEmpty())
            text = QString::fromLatin1(reply.body);
        readable = false;
    }
    // A JSON array or scalar is as unusable as a non-JSON body. The log keeps at most
    // kLoggedBodyLength characters, with the token masked.
    if (!readable || !answer.is_object()) {
        return failure(QStringLiteral("❌ Login: réponse serveur non-JSON (code %1) : %2")
                           .arg(reply.status)
                           .arg(withoutToken(text.left(SignInService::kLoggedBodyLength))),
                       QStringLiteral("Réponse serveur invalide (code %1)").arg(reply.status));
    }

    const std::optional<QString> status = server_json::textField(answer, "status");
    // Only the exact text "success" signs in. storeSession may still throw, and signIn turns that
    // into the unexpected-error outcome.
    if (status == QLatin1String("success"))
        return {storeSession(answer, sentDeviceId), {}, {}};
    // A refusal shows its "message" only when it is a text: anything else is not for the user's eyes.
    const auto message = answer.find("message");
    const std::optional<QString> refusal =
        message != answer.end() && message->is_string() ? server_json::scalarText(*message) : std::nullopt;
    // Example: {"status":"error","message":"Mot de passe incorrect"} logs and shows that message,
    // while {"status":"error","message":42} logs "error" and shows "Erreur connexion.".
    return failure(QStringLiteral("❌ Login refusé par le serveur : ") + refusal.value_or(status.value_or(QString())),
                   refusal.value_or(QStringLiteral("Erreur connexion.")));
}

} // namespace

QString SignInService::getOrCreateLocalDeviceId()
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<QString> stored = preferences.getString(kLocalDeviceIdKey);
    // An empty stored id is replaced as if it were absent; once a real id exists, the same one is
    // reused at every sign-in.
    if (stored && !stored->isEmpty())
        return *stored;
    static const char kHexDigits[] = "0123456789abcdef";
    QString id;
    // 32 lowercase hex digits from the system generator, that is 128 random bits.
    for (int i = 0; i < 32; ++i)
        id.append(QLatin1Char(kHexDigits[QRandomGenerator::system()->bounded(16)]));
    preferences.setString(kLocalDeviceIdKey, id);
    return id;
}

DeviceIdentity SignInService::getDeviceInfo()
{
    QString applicationName;
    // Each name that cannot be read is logged and replaced by a fixed default, so sign-in never
    // fails for lack of a device name.
    try {
        applicationName = platform::deviceInfo().applicationName();
    } catch (const std::exception& error) {
        DebugLogService::log(QStringLiteral("⚠️ Nom de l'application indisponible : ") + QString::fromUtf8(error.what()));
        applicationName = QStringLiteral("Brindovel");
    }
    const QString deviceId = getOrCreateLocalDeviceId();
    QString computerName;
    try {
        computerName = platform::deviceInfo().computerName();
    } catch (const std::exception& error) {
        DebugLogService::log(QStringLiteral("⚠️ Nom de l'ordinateur indisponible : ") + QString::fromUtf8(error.what()));
        computerName = QStringLiteral("Unknown Device");
    }
    // Example: computer "CAISSE-1" and application "Brindovel" give the device name "CAISSE-1
    // (Brindovel)"; the platform is always "windows".
    return {deviceId, computerName + QStringLiteral(" (") + applicationName + QLatin1Char(')'), QStringLiteral("windows")};
}

std::optional<qint64> SignInService::storedSessionUserId()
{
    const PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> userId = preferences.getInt(session::kUserIdKey);
    // A user id with no token key stored is not a session. Only the key's presence is checked, not
    // its value.
    if (!userId || !preferences.contains(session::kApiTokenKey))
        return std::nullopt;
    return userId;
}

// Must run before any service reads the merchant's database, such as
// ReportScope::readOpenActivity.
void SignInService::openMerchantDatabase(qint64 userId) { DBHelper::instance().initForUser(userId); }

QCoro::Task<SignInOutcome> SignInService::signIn(QString email, QString password)
{
    // Taken before the wait: a session stored meanwhile by another road is not overwritten.
    const session::Ticket ticket = session::current();
    BackOfficeReply reply;
    QString sentDeviceId;
    // The device identity is built inside the try, so a failure there becomes the unexpected-error
    // outcome, just like a transport error.
    try {
        const DeviceIdentity device = getDeviceInfo();
        sentDeviceId = device.deviceId;
        // Email and password are trimmed, so stray spaces typed around them are not sent.
        const nlohmann::ordered_json body = {
            {"email", email.trimmed().toStdString()},
            {"password", password.trimmed().toStdString()},
            {"device_id", device.deviceId.toStdString()},
            {"device_name", device.deviceName.toStdString()},
            {"platform", device.platform.toStdString()},
        };
        BackOfficeRequest request;
        request.method = BackOfficeRequest::Method::Post;
        request.path = endpoints::login;
        request.contentType = "application/json";
        request.body = QByteArray::fromStdString(body.dump());
        reply = co_await platform::backOffice().send(std::move(request));
    } catch (const BackOfficeUnreachable& error) {
        co_return failure(QStringLiteral("❌ Login SocketException: ") + error.message(), kUnreachableMessage);
    } catch (const BackOfficeTimeout& error) {
        co_return failure(QStringLiteral("❌ Login Timeout: ") + error.message(), kTimeoutMessage);
    } catch (const std::exception& error) {
        co_return unexpected(QString::fromUtf8(error.what()));
    }
    try {
        // Throws when another sign-in or sign-out happened during the wait, so the answer is
        // discarded and nothing is stored.
        ticket.ensureCurrent();
        co_return readAnswer(reply, sentDeviceId);
    } catch (const std::exception& error) {
        co_return unexpected(QString::fromUtf8(error.what()));
    }
}
