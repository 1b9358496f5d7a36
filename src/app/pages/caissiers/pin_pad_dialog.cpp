#include "pages/caissiers/pin_pad_dialog.h"

#include "pages/caissiers/pin_keypad.h"
#include "ui/modal_overlay.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

PinPadDialog::PinPadDialog(const QString& caissierNom, QWidget* parent) : QWidget(parent), dots_(new PinDots)
{
    setObjectName(QStringLiteral("pinPadDialog"));
    setFocusPolicy(Qt::StrongFocus);

    auto* title = new QLabel(QStringLiteral("Code de ") + caissierNom);
    title->setObjectName(QStringLiteral("pinPadTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme::font(20, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);

    auto* keypad = new PinKeypad;
    connect(keypad, &PinKeypad::digitPressed, this, &PinPadDialog::addDigit);
    connect(keypad, &PinKeypad::backspacePressed, this, &PinPadDialog::removeDigit);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(20);
    layout->addWidget(title);
    layout->addWidget(dots_, 0, Qt::AlignHCenter);
    layout->addWidget(keypad, 0, Qt::AlignHCenter);

    closeTimer_.setSingleShot(true);
    closeTimer_.setTimerType(Qt::PreciseTimer);
    closeTimer_.setInterval(kCloseDelayMs);
    ui::connectSafely(&closeTimer_, &QTimer::timeout, this, QStringLiteral("Code PIN : validation"),
                      [this] { closeWithCode(); });
}

void PinPadDialog::addDigit(QChar digit)
{
    if (!entry_.add(digit))
        return;
    dots_->setFilled(entry_.size());
    if (entry_.isComplete())
        closeTimer_.start();
}

void PinPadDialog::removeDigit()
{
    // Once complete the code is on its way out: it no longer changes.
    if (entry_.isComplete() || !entry_.removeLast())
        return;
    dots_->setFilled(entry_.size());
}

void PinPadDialog::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        addDigit(text[0]);
        event->accept();
    } else if (event->key() == Qt::Key_Backspace) {
        removeDigit();
        event->accept();
    } else {
        // Escape and the rest go to the dialog around.
        QWidget::keyPressEvent(event);
    }
}

void PinPadDialog::closeWithCode() { ModalOverlay::closeWith(this, entry_.code()); }
