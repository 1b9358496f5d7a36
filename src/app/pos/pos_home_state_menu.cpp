// The till's generic dialogs and sign-out.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/app_error.h"
#include "pos/till_screens.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>

QCoro::Task<bool> POSHomePageState::confirm(QString title, QString message, QString acceptLabel)
{
    QPointer<POSHomePageState> self(this);
    ConfirmRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.confirmLabel = std::move(acceptLabel);
    request.owner = screens_.tillScreen();
    const bool accepted = co_await ui::dialogs().confirm(std::move(request));
    co_return accepted && self;
}

QCoro::Task<void> POSHomePageState::showInfoDialog(QString title, QString message)
{
    co_await ui::dialogs().inform(std::move(title), std::move(message));
}

QCoro::Task<void> POSHomePageState::closeActivityFromMenu(ClosureScreen openClosure)
{
    if (!userId_)
        co_return;
    std::optional<SqlRow> activity;
    try {
        activity = DBHelper::instance().getOpenActivity(*userId_);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Activité ouverte illisible : ") + QString::fromUtf8(error.what()));
    }
    const std::optional<QString> activityId = activity ? (*activity)[QStringLiteral("id")].text() : std::nullopt;
    if (!activityId) {
        showBar(QStringLiteral("Aucune activité ouverte n'a été trouvée."), SnackBarRequest().background);
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    std::optional<QString> nextActivity;
    try {
        nextActivity = co_await openClosure(*userId_, *activityId, mainCurrency_);
    } catch (const std::exception& error) {
        // Started from the menu, nobody awaits it: the failure ends here.
        console::line(QStringLiteral("❌ Clôture de l'activité : ") + QString::fromUtf8(error.what()));
    }
    if (!self || !nextActivity)
        co_return;
    currentActivityId_ = nextActivity;
    emit headerChanged();
    emit cartChanged();
    planUploadRetry(); // the closed activity and its counts wait for the back office
}

QCoro::Task<void> POSHomePageState::signOut()
{
    QPointer<POSHomePageState> self(this);
    qint64 unsent = 0;
    try {
        unsent = DBHelper::instance().getUnsyncedCount();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Ventes en attente illisibles : ") + messageOf(error));
    }
    ConfirmRequest request;
    request.title = QStringLiteral("Déconnexion");
    request.message = QStringLiteral("Voulez-vous vous déconnecter ?");
    if (unsent > 0) {
        request.message += QStringLiteral("\n\n%1 vente(s) pas encore envoyée(s) au back-office : elles restent sur cette "
                                          "caisse et partiront après la prochaine connexion de ce compte.")
                               .arg(unsent);
    }
    request.cancelLabel = QStringLiteral("Non");
    request.confirmLabel = QStringLiteral("Oui");
    // Enter, or a tap on the wrong side of a busy counter, keeps the session.
    request.cancelByDefault = true;
    request.owner = screens_.tillScreen();
    const bool accepted = co_await ui::dialogs().confirm(std::move(request));
    if (!accepted || !self)
        co_return;
    // The session ends with the preferences: when they cannot be written, nothing has changed and the
    // till stays as it was. Sales not uploaded yet stay in this merchant's file, pending for the uploads
    // after the next sign-in.
    try {
        clearPrefsKeepingTableData(platform::preferences());
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Déconnexion : ") + messageOf(error));
        showBar(QStringLiteral("Déconnexion impossible : ") + messageOf(error), theme::danger);
        co_return;
    }
    try {
        DBHelper::instance().closeDB();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Fermeture de la base à la déconnexion : ") + messageOf(error));
    }
    uploadRetry_->cancel();
    ui::navigator().resetToRoot();
}
