/*
 * Loads the signed-in merchant's cashiers from the stored user id, then, on a tap, opens the code
 * dialog built by the injected factory and checks each typed code through checkCode. checkCode
 * honours the PinAttempts wait and refuses when the session stamped at tap time has changed. On a
 * match it makes the cashier active and sets chosen_, which selectCaissier reads once the dialog
 * closes to emit finished(true). choosing_ keeps a second tap from opening another dialog.
 */
#include "pages/caissiers/select_caissier_page_state.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "services/caissier_service.h"
#include "services/pin_attempts.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>

namespace {

// A message bar in the danger colour, used when the cashier list cannot be read.
void showRedBar(const QString& text)
{
    SnackBarRequest request;
    request.text = text;
    request.background = theme::danger;
    ui::messages().showSnackBar(request);
}

} // namespace

SelectCaissierPageState::SelectCaissierPageState(bool canClose, CodeDialogFactory codeDialog, QObject* parent)
    : QObject(parent), canClose_(canClose), codeDialog_(std::move(codeDialog))
{
}

void SelectCaissierPageState::load()
{
    // Cleared first, so a failed read leaves an empty list rather than the previous one; without a
    // stored user id the list also stays empty.
    caissiers_.clear();
    try {
        if (const std::optional<qint64> userId = platform::preferences().getInt(QStringLiteral("user_id"))) {
            for (const SqlRow& row : CaissierService::getCaissiers(*userId))
                caissiers_.push_back({row[QStringLiteral("id")].integer(), row[QStringLiteral("nom")].text().value_or(QString())});
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Liste des caissiers illisible : ") + QString::fromUtf8(error.what()));
        showRedBar(QStringLiteral("Impossible de lire la liste des caissiers."));
    }
    // loading_ drops even after a failure, so the screen leaves its loading state either way.
    loading_ = false;
    emit changed();
}

QCoro::Task<void> SelectCaissierPageState::selectCaissier(QString nom)
{
    // One code dialog at a time: a second tap while it opens does nothing.
    if (choosing_)
        co_return;
    choosing_ = true;
    // The check closure and the code after the dialog wait use this to see whether the state was
    // destroyed meanwhile.
    QPointer<SelectCaissierPageState> self(this);
    // Stamped before the pad opens, so a sign-out or a switch of merchant while it is open makes
    // every later check refuse.
    const SessionStamp session = SessionStamp::current();
    PinPadRules rules;
    // The pad calls this for each complete code: nullopt means the code was right, a string is the
    // text shown on the pad.
    rules.check = [self, nom, session](const QString& code) -> std::optional<QString> {
        if (!self)
            return QStringLiteral("Impossible de vérifier le code. Réessayez.");
        return self->checkCode(nom, code, session);
    };
    // The pad reads the current wait on its own; an empty message means no wait applies.
    rules.wait = [] { return PinAttempts::waitMessage(); };
    try {
        co_await ui::dialogs().showDialog(codeDialog_(nom, std::move(rules)), true);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Dialogue du code : ") + QString::fromUtf8(error.what()));
    }
    // After the wait the object may be gone, and touching its members then would reach a destroyed
    // object.
    if (!self)
        co_return;
    // Cleared even when the dialog threw, so the next tap can open the pad again.
    choosing_ = false;
    // chosen_ was set by checkCode while the pad was open; closing the pad without a right code
    // emits nothing.
    if (chosen_)
        emit finished(true);
}

std::optional<QString> SelectCaissierPageState::checkCode(const QString& nom, const QString& code,
                                                          const SessionStamp& session)
{
    const QString cannotCheck = QStringLiteral("Impossible de vérifier le code. Réessayez.");
    try {
        // A pending wait is returned before anything is checked, and the typed code is not counted
        // as a failure.
        if (const QString wait = PinAttempts::waitMessage(); !wait.isEmpty())
            return wait;
        // Also refuses when no user id was stored at the time the pad opened.
        if (!session.isStillCurrent() || !session.userId) {
            console::line(QStringLiteral("⚠️ Choix du caissier abandonné : la session a changé"));
            return cannotCheck;
        }
        const std::optional<SqlRow> caissier = CaissierService::verifyPin(nom, code, *session.userId);
        const std::optional<qint64> id = caissier ? (*caissier)[QStringLiteral("id")].integer() : std::nullopt;
        if (!id) {
            // Only a wrong code counts; the wait is read again after recording, since this very
            // failure may start one.
            PinAttempts::recordFailure();
            const QString wait = PinAttempts::waitMessage();
            return wait.isEmpty() ? QStringLiteral("Code incorrect") : wait;
        }
        // The cashier becomes active before chosen_ is set; once chosen_ is true, a later
        // exception here still reports success to the pad.
        CaissierService::setActiveCaissier(*id, nom);
        chosen_ = true;
        PinAttempts::recordSuccess();
        return std::nullopt;
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Vérification du code : ") + QString::fromUtf8(error.what()));
        // With chosen_ already set the cashier is active, so the pad is told the code was right
        // despite the error.
        return chosen_ ? std::nullopt : std::optional<QString>(cannotCheck);
    }
}

void SelectCaissierPageState::close()
{
    if (canClose_)
        emit finished(false);
}
