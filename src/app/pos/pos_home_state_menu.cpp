// The till's generic dialogs and sign-out.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "ui/ui_services.h"

#include <QPointer>

QCoro::Task<bool> POSHomePageState::confirm(QString title, QString message, QString acceptLabel)
{
    QPointer<POSHomePageState> self(this);
    ConfirmRequest request;
    request.title = std::move(title);
    request.message = std::move(message);
    request.confirmLabel = std::move(acceptLabel);
    const bool accepted = co_await ui::dialogs().confirm(std::move(request));
    co_return accepted && self;
}

QCoro::Task<void> POSHomePageState::showInfoDialog(QString title, QString message)
{
    co_await ui::dialogs().inform(std::move(title), std::move(message));
}

QCoro::Task<void> POSHomePageState::signOut()
{
    QPointer<POSHomePageState> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Déconnexion");
    request.message = QStringLiteral("Voulez-vous vous déconnecter ?");
    request.cancelLabel = QStringLiteral("Non");
    request.confirmLabel = QStringLiteral("Oui");
    const bool accepted = co_await ui::dialogs().confirm(std::move(request));
    if (!accepted)
        co_return;
    // Sales not uploaded yet stay in this merchant's file, pending for the uploads after the next sign-in.
    try {
        DBHelper::instance().closeDB();
        clearPrefsKeepingTableData(platform::preferences());
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Déconnexion : ") + QString::fromUtf8(error.what()));
    }
    if (self)
        ui::navigator().resetToRoot();
}
