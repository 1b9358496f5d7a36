#include "pages/caissiers/cashier_lock_page_state.h"

#include "platform/console.h"
#include "services/caissier_service.h"

#include <QPointer>

namespace {

// The id of a row as text, whatever its storage class: the active cashier's id is kept as text.
QString textOf(const SqlValue& value)
{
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
      verifier_(verifier ? std::move(verifier) : Verifier(&verifyWithStore))
{
}

void CashierLockPageState::addDigit(QChar digit)
{
    if (busy_ || !entry_.add(digit))
        return;
    error_.clear();
    emit changed();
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

QCoro::Task<void> CashierLockPageState::verifyPin()
{
    if (busy_)
        co_return;
    busy_ = true;
    emit changed();
    QPointer<CashierLockPageState> self(this);
    bool opened = false;
    QString failure;
    try {
        const std::optional<SqlRow> caissier = co_await verifier_(caissierNom_, entry_.code(), userId_);
        if (!self)
            co_return;
        opened = caissier && textOf((*caissier)[QStringLiteral("id")]) == caissierId_
            && (*caissier)[QStringLiteral("nom")].text() == caissierNom_;
        if (!opened)
            failure = QStringLiteral("Code PIN incorrect. Seul %1 peut déverrouiller.").arg(caissierNom_);
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        console::line(QStringLiteral("❌ Vérification du code au verrou : ") + QString::fromUtf8(error.what()));
        failure = QStringLiteral("Impossible de vérifier le code. Réessayez.");
    }
    busy_ = false;
    if (opened) {
        emit changed();
        emit unlocked();
        co_return;
    }
    entry_.clear();
    error_ = failure;
    emit changed();
}
