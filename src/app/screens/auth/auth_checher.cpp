/*
 * The first screen shows a spinner, asks AuthCheckerState where to go once it is displayed, then
 * replaces the navigation stack with the sign-in screen or the till. When the merchant's database
 * cannot be opened it stays on screen and shows the reason with a retry button. Each retry runs
 * the same decision again.
 */
#include "screens/auth/auth_checher.h"

#include "pos/pos_home_page.h"
#include "screens/auth/auth_checher_state.h"
#include "screens/auth/login_page.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AuthChecker::AuthChecker(QWidget* parent)
    : QWidget(parent), state_(new AuthCheckerState(this)), failure_(new QLabel), retry_(new QPushButton)
{
    setObjectName(QStringLiteral("authChecker"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#authChecker { background: %1; }").arg(theme::navy.name()));

    failure_->setObjectName(QStringLiteral("gateFailure"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setMaximumWidth(520);
    // The failure text and the retry button stay hidden until a decision ends in DatabaseFailed;
    // the spinner above them is never hidden.
    failure_->hide();
    retry_->setObjectName(QStringLiteral("gateRetry"));
    retry_->setText(QStringLiteral("Réessayer"));
    retry_->hide();
    ui::connectSafely(retry_, &QPushButton::clicked, this, QStringLiteral("Ouverture de la session"), [this] { decide(); });

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new ProgressSpinner(Qt::white, 40), 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(failure_, 0, Qt::AlignHCenter);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    layout->addStretch();

    // Decided once the gate is on screen; the timer does not fire if the gate is gone by then.
    ui::callSafelyLater(this, QStringLiteral("Ouverture de la session"), [this] { decide(); });
}

void AuthChecker::decide()
{
    // Hidden first, so that a retry that fails again shows only the new reason.
    failure_->hide();
    retry_->hide();
    switch (state_->decide()) {
    case AuthCheckerState::Destination::SignIn:
        ui::navigator().replaceAll(new LoginPage);
        return;
    case AuthCheckerState::Destination::Till:
        ui::navigator().replaceAll(new POSHomePage(ui::navigator().screenParent()));
        return;
    case AuthCheckerState::Destination::DatabaseFailed:
        // The fixed sentence and the state's message share one label, on two lines. Retry calls
        // decide() again, which rereads the preferences and tries to open the database anew.
        failure_->setText(QStringLiteral("Impossible d'ouvrir les données de ce commerce sur cet ordinateur.\n")
                          + state_->failure());
        failure_->show();
        retry_->show();
        return;
    }
}
