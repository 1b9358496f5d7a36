/*
 * Holds the lock screen's typed code and runs its check: addDigit collects digits through PinEntry
 * and the fourth starts verifyPin, a coroutine that asks the verifier and compares the returned
 * row's id and name with the active cashier's. Wrong codes are counted with PinAttempts, and
 * showWait, read again by a one-second ticker, turns the till's wait message into the error line
 * and makes digits be ignored while it lasts. A match records the success, clears TillLock and
 * emits unlocked; every visible change is announced by changed.
 */
#include "pages/caissiers/cashier_lock_page_state.h"

#include "platform/console.h"
#include "services/caissier_service.h"
#include "services/pin_attempts.h"
#include "services/till_lock.h"
#include "ui/safe_slot.h"

#include <QPointer>
#include <QTimer>

namespace {

// The id of a row as text, whatever its storage class: the active cashier's id is kept as text.
QString textOf(const SqlValue& value)
{
    // The integer reading is tried first: an id stored as 12 becomes "12" and can equal
    // caissierId_; a value that is neither integer nor text becomes "".
    if (const std::optional<qint64> number = value.integer())
        return QString::number(*number);
    if (const std::optional<QString> text = value.text())
        return *text;
    return {};
}

QCoro::Task<std::optional<SqlRow>> verifyWithStore(QString nom, QString code, qint64 userId)
{
    co_return CaissierService::verifyPin(nom, code, userId);
}

} // namespace

CashierLockPageState::CashierLockPageState(qint64 userId, QString caissierId, QString caissierNom, Verifier verifier,
                                           QObject* parent)
    : QObject(parent), userId_(userId), caissierId_(std::move(caissierId)), caissierNom_(std::move(caissierNom)),
      verifier_(verifier ? std::move(verifier) : Verifier(&verifyWithStore)), waitTicker_(new QTimer(this))
{
    waitTicker_->setInterval(1000);
    ui::connectSafely(waitTicker_, &QTimer::timeout, this, QStringLiteral("Verrou : attente"), [this] { refreshWait(); });
    // A till locked during a wait and opened again: the wait goes on.
    showWait();
}

void CashierLockPageState::addDigit(QChar digit)
{
    if (busy_)
        return;
    // During a wait a digit is dropped; only the message is refreshed.
    if (showWait()) {
        emit changed();
        return;
    }
    // A fifth digit or a non-digit is refused, and then no signal is sent.
    if (!entry_.add(digit))
        return;
    error_.clear();
    emit changed();
    // The fourth digit starts the check; busy_, set as it begins, makes further keys be ignored
    // until it ends.
    if (entry_.isComplete())
        verifyPin();
}

void CashierLockPageState::removeDigit()
{
    if (busy_ || !entry_.removeLast())
        return;
    error_.clear();
    emit changed();
}

bool CashierLockPageState::showWait()
{
    const QString message = PinAttempts::waitMessage();
    // Only the step out of a wait clears the line and stops the ticker; outside a wait, an
    // existing error is left as it is.
    if (message.isEmpty()) {
        if (waiting_) {
            waiting_ = false;
            error_.clear();
            waitTicker_->stop();
        }
        return false;
    }
    waiting_ = true;
    error_ = message;
    // Started only when idle, so repeated calls do not restart the one-second count.
    if (!waitTicker_->isActive())
        waitTicker_->start();
    return true;
}

void CashierLockPageState::refreshWait()
{
    if (!waiting_)
        return;
    showWait();
    emit changed();
}

void CashierLockPageState::recordFailure()
{
    // A failure to count the wrong code is logged and swallowed, so the refusal is still shown.
    try {
        PinAttempts::recordFailure();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Code erroné non compté : ") + QString::fromUtf8(error.what()));
    }
}

void CashierLockPageState::recordSuccess()
{
    try {
        PinAttempts::recordSuccess();
        TillLock::setLocked(false);
    } catch (const std::exception& error) {
        // The till opens now all the same; it may open locked at its next start.
        console::line(QStringLiteral("❌ Déverrouillage non enregistré : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> CashierLockPageState::verifyPin()
{
    if (busy_)
        co_return;
    busy_ = true;
    emit changed();
    // The state may be deleted while the check is awaited; after resuming, self is tested before
    // any member is touched.
    QPointer<CashierLockPageState> self(this);
    bool opened = false;
    bool wrongCode = false;
    QString failure;
    try {
        const std::optional<SqlRow> caissier = co_await verifier_(caissierNom_, entry_.code(), userId_);
        if (!self)
            co_return;
        // The row must exist and carry both the active cashier's id and name, so a valid code of
        // another cashier is refused like a wrong one.
        opened = caissier && textOf((*caissier)[QStringLiteral("id")]) == caissierId_
            && (*caissier)[QStringLiteral("nom")].text() == caissierNom_;
        if (!opened) {
            wrongCode = true;
            failure = QStringLiteral("Code PIN incorrect. Seul %1 peut déverrouiller.").arg(caissierNom_);
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        console::line(QStringLiteral("❌ Vérification du code au verrou : ") + QString::fromUtf8(error.what()));
        failure = QStringLiteral("Impossible de vérifier le code. Réessayez.");
    }
    // busy_ is cleared before changed is emitted, so the page leaves the spinner.
    busy_ = false;
    if (opened) {
        // The success and the lock release are recorded before unlocked closes the page.
        recordSuccess();
        emit changed();
        emit unlocked();
        co_return;
    }
    // After a refusal or an error the code starts again from an empty entry.
    entry_.clear();
    if (wrongCode)
        recordFailure();
    // When this failure has started a wait, its message replaces the refusal.
    if (!showWait())
        error_ = failure;
    emit changed();
}
