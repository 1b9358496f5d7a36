/*
 * Builds the sign-in screen as a view of LoginPageState. The fields push each keystroke into the
 * state, and render() redraws the message, the password masking and the button whenever the state
 * emits changed. The button, or Enter in either field, starts the state's handleLogin coroutine.
 * tillRequested then replaces the whole navigation stack with the till, and attemptFailed gives
 * the focus back to the password field.
 */
#include "screens/auth/login_page.h"

#include "pages/debug_log_page.h"
#include "pos/pos_home_page.h"
#include "screens/auth/login_page_state.h"
#include "ui/app_logo.h"
#include "ui/icon_text_field.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QToolButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The card keeps this fixed width whatever its content; the surrounding row centres it.
constexpr int kCardWidth = 380;
constexpr int kButtonHeight = 52;

// A text field with an icon. The object name goes on its inner line edit, not on the box.
IconTextField* field(const QString& objectName, const QString& hint, const QString& iconName)
{
    auto* box = new IconTextField(iconName, hint);
    box->edit()->setObjectName(objectName);
    return box;
}

} // namespace

LoginPage::LoginPage(QWidget* parent) : QWidget(parent), state_(new LoginPageState(this))
{
    setObjectName(QStringLiteral("loginPage"));
    setAttribute(Qt::WA_StyledBackground);
    // A vertical gradient: navy at the top, the raised navy at 55%, blue at the bottom.
    setStyleSheet(QStringLiteral("#loginPage { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                 "stop:0 %1, stop:0.55 %2, stop:1 %3); }")
                      .arg(theme::navy.name(), theme::navyRaised.name(), theme::blue.name()));

    // The card sits in a row of its own: the row gives it its fixed width before asking its height, so
    // a message that wraps onto more lines grows the card instead of being squeezed into one line's room.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buildCard());
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    connect(state_, &LoginPageState::changed, this, &LoginPage::render);
    // In the next connection the password field is the context object, so that lambda is dropped
    // if the field is destroyed first.
    connect(state_, &LoginPageState::tillRequested, this, &LoginPage::openTill);
    // After a failed attempt the cashier types the password again.
    connect(state_, &LoginPageState::attemptFailed, password_, [this] { password_->setFocus(); });
    // This first draw shows at once any message the state starts with, such as the session-end
    // notice it takes when it is constructed.
    render();
}

QWidget* LoginPage::buildCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("loginCard"));
    card->setFixedWidth(kCardWidth);
    card->setStyleSheet(QStringLiteral(
        "#loginCard { background: rgba(6, 26, 51, 0.88); border: 1px solid rgba(255,255,255,0.10); border-radius: 16px; }"
        "#loginMessage { background: rgba(198, 40, 40, 0.18); border: 1px solid %1; border-radius: 8px; }"
        "#loginMessageText { color: #FFCDD2; }"
        "#debugLogLink { color: %2; }")
                            .arg(theme::danger.name(), theme::link.name()));

    auto* title = new QLabel(QStringLiteral("Connexion"));
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: bold;"));
    auto* subtitle = new QLabel(QStringLiteral("Accédez à votre POS"));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textSecondary.name()));

    // Visible only while the state holds a message; render() toggles it.
    messageBox_ = new QFrame;
    messageBox_->setObjectName(QStringLiteral("loginMessage"));
    auto* messageIcon = new QLabel;
    messageIcon->setPixmap(icons::icon(QStringLiteral("error_outline"), QColor(0xEF, 0x9A, 0x9A), 22).pixmap(22, 22));
    messageText_ = new QLabel;
    messageText_->setObjectName(QStringLiteral("loginMessageText"));
    messageText_->setTextFormat(Qt::PlainText);
    messageText_->setWordWrap(true);
    auto* messageLayout = new QHBoxLayout(messageBox_);
    messageLayout->setContentsMargins(12, 10, 12, 10);
    messageLayout->addWidget(messageIcon, 0, Qt::AlignTop);
    messageLayout->addWidget(messageText_, 1);

    IconTextField* emailBox = field(QStringLiteral("emailField"), QStringLiteral("Email"), QStringLiteral("email"));
    IconTextField* passwordBox = field(QStringLiteral("passwordField"), QStringLiteral("Mot de passe"), QStringLiteral("lock"));
    email_ = emailBox->edit();
    password_ = passwordBox->edit();
    passwordToggle_ = passwordBox->addTrailingButton(QStringLiteral("passwordToggle"));
    // setEmail and setPassword do not emit changed, so typing stores the text without redrawing
    // the screen.
    ui::connectSafely(email_, &QLineEdit::textChanged, state_, QStringLiteral("Saisie de l'e-mail"),
                      [this](const QString& text) { state_->setEmail(text); });
    ui::connectSafely(password_, &QLineEdit::textChanged, state_, QStringLiteral("Saisie du mot de passe"),
                      [this](const QString& text) { state_->setPassword(text); });
    // The toggle flips the state's flag, and the resulting changed signal makes render() switch
    // the echo mode, the icon and the tooltip.
    ui::connectSafely(passwordToggle_, &QToolButton::clicked, state_, QStringLiteral("Affichage du mot de passe"),
                      [this] { state_->togglePasswordVisibility(); });
    // Enter signs in from either field, as the button does.
    ui::connectSafely(email_, &QLineEdit::returnPressed, this, QStringLiteral("Connexion"), [this] { submit(); });
    ui::connectSafely(password_, &QLineEdit::returnPressed, this, QStringLiteral("Connexion"), [this] { submit(); });

    loginButton_ = new QPushButton(QStringLiteral("Se connecter"));
    loginButton_->setObjectName(QStringLiteral("loginButton"));
    loginButton_->setFixedHeight(kButtonHeight);
    loginButton_->setCursor(Qt::PointingHandCursor);
    // The spinner is centred inside the button. While an attempt runs, render() clears the
    // button's text so only the spinner shows, and disables the button.
    spinner_ = new ProgressSpinner(Qt::white, 24);
    auto* spinnerLayout = new QHBoxLayout(loginButton_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    loginButton_->setAutoDefault(true);
    ui::connectSafely(loginButton_, &QPushButton::clicked, this, QStringLiteral("Connexion"), [this] { submit(); });

    auto* logLink = new QPushButton(icons::icon(QStringLiteral("bug_report"), theme::link, 18),
                                    QStringLiteral("Journal de diagnostic"));
    logLink->setObjectName(QStringLiteral("debugLogLink"));
    logLink->setProperty("flat", true);
    logLink->setCursor(Qt::PointingHandCursor);
    // The log is pushed over the sign-in screen instead of replacing the stack.
    ui::connectSafely(logLink, &QPushButton::clicked, this, QStringLiteral("Ouverture du journal de diagnostic"),
                      [] { ui::navigator().push(new DebugLogPage); });

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 28, 28, 20);
    layout->setSpacing(12);
    layout->addWidget(new AppLogo(70), 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    layout->addWidget(messageBox_);
    layout->addWidget(emailBox);
    layout->addWidget(passwordBox);
    layout->addSpacing(8);
    layout->addWidget(loginButton_);
    layout->addWidget(logLink, 0, Qt::AlignHCenter);
    return card;
}

void LoginPage::render()
{
    const std::optional<QString>& message = state_->message();
    messageBox_->setVisible(message.has_value());
    messageText_->setText(message.value_or(QString()));

    // A hidden password shows the "visibility_off" eye with the "Afficher" tooltip; a visible one
    // shows the open eye with "Masquer".
    const bool hidden = state_->passwordHidden();
    password_->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    passwordToggle_->setIcon(icons::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                                         theme::textSecondary, 20));
    passwordToggle_->setToolTip(hidden ? QStringLiteral("Afficher le mot de passe")
                                       : QStringLiteral("Masquer le mot de passe"));

    const bool loading = state_->isLoading();
    loginButton_->setEnabled(!loading);
    loginButton_->setText(loading ? QString() : QStringLiteral("Se connecter"));
    spinner_->setVisible(loading);
}

void LoginPage::submit()
{
    // A second submit while the first runs does nothing, because handleLogin returns at once while
    // the state is loading.
    ui::startSafely(state_->handleLogin(), QStringLiteral("Connexion"));
}

void LoginPage::openTill()
{
    // The till is parented to the navigator's screen parent and replaces every screen on the
    // stack.
    ui::navigator().replaceAll(new POSHomePage(ui::navigator().screenParent()));
}

void LoginPage::mousePressEvent(QMouseEvent* event)
{
    // A press that reaches the page itself, outside the fields, takes the focus from whichever
    // widget holds it.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}
