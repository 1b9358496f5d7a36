/*
 * Runs a sign-in attempt and keeps what the sign-in screen shows. Each change ends with changed,
 * and each failed attempt also emits attemptFailed.
 */
#include "screens/auth/login_page_state.h"

#include "platform/platform.h"
#include "platform/session.h"
#include "services/debug_log_service.h"

#include <QPointer>

LoginPageState::LoginPageState(QObject* parent) : QObject(parent), message_(session::takeEndNotice()) {}

void LoginPageState::togglePasswordVisibility()
{
    passwordHidden_ = !passwordHidden_;
    emit changed();
}

void LoginPageState::goToPOS(qint64 userId)
{
    // The database opens before the signal, so a throw here means tillRequested is never emitted.
    // On success loading_ stays true, since the screen is then replaced.
    SignInService::openMerchantDatabase(userId);
    emit tillRequested();
}

void LoginPageState::fail(const QString& logLine, const QString& message)
{
    DebugLogService::log(logLine);
    message_ = message;
    loading_ = false;
    emit changed();
    emit attemptFailed();
}

QCoro::Task<void> LoginPageState::handleLogin()
{
    if (loading_)
        co_return;
    // Empty fields only set a message: loading does not start and attemptFailed is not emitted.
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

    // The page may be destroyed while the request is pending; the guarded pointer stops the
    // coroutine from touching this object afterwards.
    QPointer<LoginPageState> self(this);
    const SignInOutcome outcome = co_await SignInService::signIn(email_, password_);
    if (!self)
        co_return;
    if (!outcome.userId) {
        fail(outcome.logLine, outcome.message);
        co_return;
    }
    try {
        // Opening the merchant's database can throw; that ends like a refused sign-in, with a
        // generic message.
        goToPOS(*outcome.userId);
    } catch (const std::exception& error) {
        fail(QStringLiteral("❌ Login erreur inattendue: ") + QString::fromUtf8(error.what()),
             QStringLiteral("Erreur inattendue. Réessayez."));
    }
}

void LoginPageState::openStoredSession()
{
    const std::optional<qint64> userId = SignInService::storedSessionUserId();
    // With no stored session the attempt ends as in fail(), but with the invalid-session notice
    // and no debug-log line.
    if (!userId) {
        message_ = session::kInvalidSessionNotice;
        loading_ = false;
        emit changed();
        emit attemptFailed();
        return;
    }
    try {
        goToPOS(*userId);
    } catch (const std::exception& error) {
        fail(QStringLiteral("❌ Login erreur inattendue: ") + QString::fromUtf8(error.what()),
             QStringLiteral("Erreur inattendue. Réessayez."));
    }
}
