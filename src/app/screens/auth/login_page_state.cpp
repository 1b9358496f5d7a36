#include "screens/auth/login_page_state.h"

#include "database/db_helper.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/debug_log_service.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QString kUnreachableMessage = QStringLiteral("Impossible de joindre le serveur — vérifiez votre connexion.");
const QString kTimeoutMessage = QStringLiteral("Le serveur met trop de temps à répondre. Réessayez.");
const QString kUnexpectedMessage = QStringLiteral("Erreur inattendue. Réessayez.");

// A text field of an answer: a text as it is, another value as JSON; nothing when absent or null.
std::optional<QString> textField(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// A body that failed to parse may still carry a token; the diagnostic log must never show one.
QString withoutToken(QString text)
{
    static const QRegularExpression token(QStringLiteral(R"(("api_token"\s*:\s*")[^"]*)"));
    return text.replace(token, QStringLiteral("\\1***"));
}

} // namespace

void LoginPageState::togglePasswordVisibility()
{
    passwordHidden_ = !passwordHidden_;
    emit changed();
}

QString LoginPageState::getOrCreateLocalDeviceId()
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<QString> stored = preferences.getString(kLocalDeviceIdKey);
    if (stored && !stored->isEmpty())
        return *stored;
    static const char kHexDigits[] = "0123456789abcdef";
    QString id;
    for (int i = 0; i < 32; ++i)
        id.append(QLatin1Char(kHexDigits[QRandomGenerator::system()->bounded(16)]));
    preferences.setString(kLocalDeviceIdKey, id);
    return id;
}

DeviceIdentity LoginPageState::getDeviceInfo()
{
    QString applicationName;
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
    return {deviceId, computerName + QStringLiteral(" (") + applicationName + QLatin1Char(')'), QStringLiteral("windows")};
}

void LoginPageState::goToPOS(qint64 userId)
{
    DBHelper::instance().initForUser(userId);
    emit tillRequested();
}

void LoginPageState::fail(const QString& logLine, const QString& message)
{
    DebugLogService::log(logLine);
    message_ = message;
    loading_ = false;
    emit changed();
}

QCoro::Task<void> LoginPageState::handleLogin()
{
    if (loading_)
        co_return;
    if (email_.isEmpty() || password_.isEmpty()) {
        message_ = QStringLiteral("Veuillez remplir tous les champs.");
        emit changed();
        co_return;
    }
    loading_ = true;
    message_.reset();
    emit changed();

    if (platform::connectivity().current() == Connectivity::None) {
        openStoredSession();
        co_return;
    }

    QPointer<LoginPageState> self(this);
    std::optional<BackOfficeReply> reply;
    QString sentDeviceId;
    QString failureLog;
    QString failureMessage;
    try {
        const DeviceIdentity device = getDeviceInfo();
        sentDeviceId = device.deviceId;
        const nlohmann::ordered_json body = {
            {"email", email_.trimmed().toStdString()},
            {"password", password_.trimmed().toStdString()},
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
        failureLog = QStringLiteral("❌ Login SocketException: ") + error.message();
        failureMessage = kUnreachableMessage;
    } catch (const BackOfficeTimeout& error) {
        failureLog = QStringLiteral("❌ Login Timeout: ") + error.message();
        failureMessage = kTimeoutMessage;
    } catch (const std::exception& error) {
        failureLog = QStringLiteral("❌ Login erreur inattendue: ") + QString::fromUtf8(error.what());
        failureMessage = kUnexpectedMessage;
    }
    if (!self)
        co_return;
    if (!reply) {
        fail(failureLog, failureMessage);
        co_return;
    }
    try {
        handleAnswer(*reply, sentDeviceId);
    } catch (const std::exception& error) {
        fail(QStringLiteral("❌ Login erreur inattendue: ") + QString::fromUtf8(error.what()), kUnexpectedMessage);
    }
}

void LoginPageState::openStoredSession()
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> userId = preferences.getInt(session::kUserIdKey);
    if (!userId || !preferences.contains(session::kApiTokenKey)) {
        message_ = QStringLiteral("Session invalide, reconnectez-vous.");
        loading_ = false;
        emit changed();
        return;
    }
    try {
        goToPOS(*userId);
    } catch (const std::exception& error) {
        fail(QStringLiteral("❌ Login erreur inattendue: ") + QString::fromUtf8(error.what()), kUnexpectedMessage);
    }
}

void LoginPageState::handleAnswer(const BackOfficeReply& reply, const QString& sentDeviceId)
{
    QString text;
    nlohmann::json answer;
    bool readable = true;
    try {
        text = reply.text();
    } catch (const BackOfficeError&) {
        text = QString::fromLatin1(reply.body);
        readable = false;
    }
    if (readable) {
        try {
            answer = nlohmann::json::parse(text.toStdString());
        } catch (const nlohmann::json::parse_error&) {
            readable = false;
        }
    }
    if (!readable || !answer.is_object()) {
        fail(QStringLiteral("❌ Login: réponse serveur non-JSON (code %1) : %2")
                 .arg(reply.status)
                 .arg(withoutToken(text.left(kLoggedBodyLength))),
             QStringLiteral("Réponse serveur invalide (code %1)").arg(reply.status));
        return;
    }

    if (textField(answer, "status") == QLatin1String("success")) {
        storeSession(answer, sentDeviceId);
        goToPOS(answer["user_id"].get<qint64>());
        return;
    }
    const std::optional<QString> refusal = textField(answer, "message");
    fail(QStringLiteral("❌ Login refusé par le serveur : ")
             + refusal.value_or(textField(answer, "status").value_or(QString())),
         refusal.value_or(QStringLiteral("Erreur connexion.")));
}

void LoginPageState::storeSession(const nlohmann::json& answer, const QString& sentDeviceId)
{
    // Everything is checked before anything is stored: a half-stored session would pair this merchant's
    // id with another merchant's token.
    const auto userId = answer.find("user_id");
    if (userId == answer.end() || !userId->is_number_integer())
        throw AppError(QStringLiteral("« user_id » absent ou non entier dans la réponse"));
    const auto token = answer.find("api_token");
    if (token == answer.end() || !token->is_string())
        throw AppError(QStringLiteral("« api_token » absent ou non textuel dans la réponse"));
    const auto companyName = answer.find("company_name");
    if (companyName != answer.end() && !companyName->is_string() && !companyName->is_null())
        throw AppError(QStringLiteral("« company_name » non textuel dans la réponse"));
    const QString storedToken = session::protectedToken(QString::fromStdString(token->get<std::string>()));

    PreferencesStore& preferences = platform::preferences();
    preferences.setInt(session::kUserIdKey, userId->get<qint64>());
    preferences.setString(QStringLiteral("company_name"), textField(answer, "company_name").value_or(QString()));
    preferences.setString(session::kApiTokenKey, storedToken);
    preferences.setString(QStringLiteral("last_online_check"), localIsoText(platform::clock().now()));
    preferences.setString(QStringLiteral("device_id"), sentDeviceId);
}
