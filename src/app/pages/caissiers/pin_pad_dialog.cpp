/*
 * The dialog keeps its own PinEntry and shows it through PinDots; a complete code starts a 150 ms
 * single-shot timer whose timeout runs checkCode against rules_.check. An accepted code closes the
 * surrounding ModalOverlay with the code as its answer; a refused one empties the entry and shows
 * either the till's wait or the refusal. rules_.wait is read when the dialog is built, before
 * every digit, and on each one-second tick while a wait lasts.
 */
#include "pages/caissiers/pin_pad_dialog.h"

#include "pages/caissiers/pin_keypad.h"
#include "ui/modal_overlay.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

PinPadDialog::PinPadDialog(const QString& caissierNom, PinPadRules rules, QWidget* parent)
    : QWidget(parent), rules_(std::move(rules)), dots_(new PinDots), message_(new QLabel)
{
    setObjectName(QStringLiteral("pinPadDialog"));
    setFocusPolicy(Qt::StrongFocus);

    auto* title = new QLabel(QStringLiteral("Code de ") + caissierNom);
    title->setObjectName(QStringLiteral("pinPadTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme::font(20, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);

    // Its height is kept empty: a message that comes or goes moves nothing.
    message_->setObjectName(QStringLiteral("pinPadMessage"));
    message_->setTextFormat(Qt::PlainText);
    message_->setFont(theme::font(14));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setProperty("error", true); // drawn in the theme's error colour
    message_->setFixedHeight(40);

    auto* keypad = new PinKeypad;
    connect(keypad, &PinKeypad::digitPressed, this, &PinPadDialog::addDigit);
    connect(keypad, &PinKeypad::backspacePressed, this, &PinPadDialog::removeDigit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(dots_, 0, Qt::AlignHCenter);
    layout->addWidget(message_);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);

    closeTimer_.setSingleShot(true);
    // A precise timer asks for the 150 ms delay to be kept closely.
    closeTimer_.setTimerType(Qt::PreciseTimer);
    closeTimer_.setInterval(kCloseDelayMs);
    ui::connectSafely(&closeTimer_, &QTimer::timeout, this, QStringLiteral("Code PIN : validation"),
                      [this] { checkCode(); });
    waitTicker_.setInterval(1000);
    ui::connectSafely(&waitTicker_, &QTimer::timeout, this, QStringLiteral("Code PIN : attente"),
                      [this] { refreshWait(); });
    // A wait already under way when the dialog opens is shown at once.
    showWait();
}

QString PinPadDialog::message() const { return message_->text(); }

void PinPadDialog::addDigit(QChar digit)
{
    // showWait comes first, so during a wait a digit only refreshes the message; an active close
    // timer means a code is waiting for its check, so a fifth digit is dropped.
    if (showWait() || closeTimer_.isActive() || !entry_.add(digit))
        return;
    // A new digit clears the previous refusal.
    showMessage(QString());
    dots_->setFilled(entry_.size());
    if (entry_.isComplete())
        closeTimer_.start();
}

void PinPadDialog::removeDigit()
{
    // Once complete the code is on its way to the check: it no longer changes.
    if (entry_.isComplete() || !entry_.removeLast())
        return;
    dots_->setFilled(entry_.size());
}

void PinPadDialog::refreshWait()
{
    if (waiting_)
        showWait();
}

bool PinPadDialog::showWait()
{
    // Without a wait function, codes are never made to wait.
    const QString wait = rules_.wait ? rules_.wait() : QString();
    if (wait.isEmpty()) {
        if (waiting_) {
            waiting_ = false;
            waitTicker_.stop();
            showMessage(QString());
        }
        return false;
    }
    waiting_ = true;
    showMessage(wait);
    if (!waitTicker_.isActive())
        waitTicker_.start();
    return true;
}

void PinPadDialog::showMessage(const QString& text) { message_->setText(text); }

void PinPadDialog::checkCode()
{
    // Without a check function the refusal stays empty, so every complete code is accepted.
    const std::optional<QString> refusal = rules_.check ? rules_.check(entry_.code()) : std::nullopt;
    if (!refusal) {
        // The typed code becomes the overlay's answer.
        ModalOverlay::closeWith(this, entry_.code());
        return;
    }
    // The circles empty with the entry, so the next digit starts a new code.
    entry_.clear();
    dots_->setFilled(0);
    // When a wait has begun, its message replaces the refusal.
    if (!showWait())
        showMessage(*refusal);
}

void PinPadDialog::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        addDigit(text[0]);
        // Accepted digits and Backspace stop here instead of reaching the surrounding dialog.
        event->accept();
    } else if (event->key() == Qt::Key_Backspace) {
        removeDigit();
        event->accept();
    } else {
        // Escape and the rest go to the dialog around.
        QWidget::keyPressEvent(event);
    }
}
