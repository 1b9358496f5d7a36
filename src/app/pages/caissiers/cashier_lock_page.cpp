/*
 * Lays out the lock screen and mirrors its state object: the pad and the keyboard both feed digits
 * to the state, and each changed signal runs render, which sets the circles, the error text and
 * which of three status pages shows. Both constructors leave the state parented to the page, so it
 * is deleted with it. When the state emits unlocked, the navigator finishes the page with true.
 */
#include "pages/caissiers/cashier_lock_page.h"

#include "pages/caissiers/cashier_lock_page_state.h"
#include "pages/caissiers/pin_keypad.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/progress_spinner.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

CashierLockPage::CashierLockPage(qint64 userId, const QString& caissierId, const QString& caissierNom, QWidget* parent)
    : QWidget(parent), state_(new CashierLockPageState(userId, caissierId, caissierNom, {}, this))
{
    build();
}

CashierLockPage::CashierLockPage(CashierLockPageState* state, QWidget* parent) : QWidget(parent), state_(state)
{
    // Re-parenting makes the page the owner of a state built elsewhere.
    state_->setParent(this);
    build();
}

void CashierLockPage::build()
{
    setObjectName(QStringLiteral("cashierLockPage"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme::navy);
    setPalette(background);

    auto* lock = new QLabel;
    lock->setPixmap(icons::icon(QStringLiteral("lock"), theme::textPrimary).pixmap(QSize(56, 56), devicePixelRatioF()));
    lock->setAlignment(Qt::AlignCenter);
    auto* title = ui::centredLabel(QStringLiteral("lockTitle"), QStringLiteral("CAISSE VERROUILLÉE"), 26, QFont::Bold);
    auto* reserved = ui::centredLabel(QStringLiteral("lockReserved"), QStringLiteral("Cette caisse est réservée au caissier actif :"), 15);
    reserved->setForegroundRole(QPalette::PlaceholderText);
    auto* name = ui::centredLabel(QStringLiteral("lockCaissierName"), state_->caissierNom(), 22, QFont::Medium);
    name->setProperty("highlight", true); // the active cashier's name stands out in amber
    auto* prompt = ui::centredLabel(QStringLiteral("lockPrompt"), QStringLiteral("Entrez votre code PIN à 4 chiffres"), 15);

    dots_ = new PinDots;
    error_ = ui::centredLabel(QStringLiteral("lockError"), QString(), 14);
    error_->setProperty("error", true); // drawn in the theme's error colour
    auto* statusHolder = new QWidget;
    // The fixed height keeps the pad from moving when the status line changes page.
    statusHolder->setFixedHeight(44);
    // The order of these three pages is what render relies on: 0 an empty line, 1 the error, 2 the
    // spinner.
    status_ = new QStackedLayout(statusHolder);
    status_->addWidget(new QWidget);
    status_->addWidget(error_);
    auto* spinnerHolder = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerHolder);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(new ProgressSpinner(Qt::white, 28), 0, Qt::AlignCenter);
    status_->addWidget(spinnerHolder);

    auto* keypad = new PinKeypad;
    connect(keypad, &PinKeypad::digitPressed, state_, &CashierLockPageState::addDigit);
    connect(keypad, &PinKeypad::backspacePressed, state_, &CashierLockPageState::removeDigit);

    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    column->addStretch();
    column->addWidget(lock);
    column->addWidget(title);
    column->addSpacing(6);
    column->addWidget(reserved);
    column->addWidget(name);
    column->addSpacing(10);
    column->addWidget(prompt);
    column->addWidget(dots_, 0, Qt::AlignHCenter);
    column->addWidget(statusHolder);
    column->addWidget(keypad, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addStretch();
    layout->addLayout(column);
    layout->addStretch();

    connect(state_, &CashierLockPageState::changed, this, &CashierLockPage::render);
    // Only the unlocked signal closes the page; nothing else here finishes it.
    connect(state_, &CashierLockPageState::unlocked, this, [this] { ui::navigator().finish(this, true); });
    // The first render shows what the state already holds, such as a wait found when the state was
    // built.
    render();
}

void CashierLockPage::render()
{
    dots_->setFilled(state_->digitCount());
    error_->setText(state_->error());
    // Busy wins over any error text: while a check runs the spinner shows; otherwise a non-empty
    // error picks page 1, and an empty one the blank page 0.
    status_->setCurrentIndex(state_->isBusy() ? 2 : (state_->error().isEmpty() ? 0 : 1));
}

void CashierLockPage::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    // Only a single typed character 0–9 counts as a digit; Backspace removes one, and any other
    // key goes to the default handling.
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9'))
        state_->addDigit(text[0]);
    else if (event->key() == Qt::Key_Backspace)
        state_->removeDigit();
    else
        QWidget::keyPressEvent(event);
}
