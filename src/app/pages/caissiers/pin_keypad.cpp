/*
 * Builds the code pad as a grid of fixed 64-pixel push buttons that only emit digitPressed or
 * backspacePressed, and draws PinDots as PinEntry::kLength circles, filled from the left up to the
 * count given to setFilled.
 */
#include "pages/caissiers/pin_keypad.h"

#include "pages/caissiers/pin_entry.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kKeySide = 64;
constexpr int kDotSide = 16;
constexpr int kDotGap = 18;

QPushButton* key(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setFixedSize(kKeySide, kKeySide);
    // Keys never take the focus, so the surrounding screen keeps receiving the keyboard's digits.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The "pinKey" property lets the style sheet pick these buttons out.
    button->setProperty("pinKey", true);
    button->setFont(theme::font(24, QFont::Medium));
    return button;
}

} // namespace

PinKeypad::PinKeypad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pinKeypad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    const QString digits = QStringLiteral("1234567890");
    for (int i = 0; i < digits.size(); ++i) {
        const QChar digit = digits[i];
        QPushButton* button = key(QStringLiteral("pinKey") + digit);
        button->setText(digit);
        ui::connectSafely(button, &QPushButton::clicked, this, QStringLiteral("Code PIN : chiffre"),
                          [this, digit] { emit digitPressed(digit); });
        // "0" sits under "8", in the middle of the last row.
        const int row = digit == QLatin1Char('0') ? 3 : i / 3;
        const int column = digit == QLatin1Char('0') ? 1 : i % 3;
        grid->addWidget(button, row, column);
    }
    QPushButton* backspace = key(QStringLiteral("pinKeyBackspace"));
    backspace->setIcon(icons::icon(QStringLiteral("backspace")));
    backspace->setIconSize(QSize(28, 28));
    backspace->setToolTip(QStringLiteral("Effacer"));
    ui::connectSafely(backspace, &QPushButton::clicked, this, QStringLiteral("Code PIN : effacer"),
                      [this] { emit backspacePressed(); });
    // Backspace takes the bottom right, leaving the bottom left cell empty.
    grid->addWidget(backspace, 3, 2);
}

PinDots::PinDots(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pinDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PinDots::setFilled(int count)
{
    // The same count repaints nothing.
    if (count == filled_)
        return;
    filled_ = count;
    update();
}

QSize PinDots::sizeHint() const
{
    // With four 16-pixel circles and three 18-pixel gaps this is 64 + 54 + 4 = 122 by 20; the
    // 2-pixel margin on each side keeps the 2-pixel outline from being clipped.
    return {PinEntry::kLength * kDotSide + (PinEntry::kLength - 1) * kDotGap + 4, kDotSide + 4};
}

void PinDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < PinEntry::kLength; ++i) {
        // The circles start at x 2, 36, 70 and 104.
        const QRectF dot(2 + i * (kDotSide + kDotGap), 2, kDotSide, kDotSide);
        painter.setPen(QPen(theme::textPrimary, 2));
        painter.setBrush(i < filled_ ? QBrush(theme::textPrimary) : Qt::NoBrush);
        painter.drawEllipse(dot);
    }
}
