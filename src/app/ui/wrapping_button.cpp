#include "ui/wrapping_button.h"

#include "ui/theme.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// The theme's horizontal padding of buttons, and the room above and below wrapped lines.
constexpr int kPadding = 20;
constexpr int kVerticalPadding = 10;
constexpr int kIconGap = 8;
constexpr Qt::Alignment kTextFlags = Qt::AlignCenter;

} // namespace

WrappingButton::WrappingButton(const QIcon& icon, const QString& text, QWidget* parent) : QPushButton(icon, text, parent)
{
    // Narrower than its one-line text when it must be (a push button's own policy never shrinks).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WrappingButton::iconRoom() const { return icon().isNull() ? 0 : iconSize().width() + kIconGap; }

int WrappingButton::textWidthFor(int buttonWidth) const { return std::max(1, buttonWidth - 2 * kPadding - iconRoom()); }

QSize WrappingButton::sizeHint() const
{
    // The text on one line, with the padding the painting leaves.
    const int oneLine = 2 * kPadding + iconRoom() + fontMetrics().horizontalAdvance(text()) + 1;
    return {oneLine, std::max(theme::kTouchTarget, QPushButton::sizeHint().height())};
}

QSize WrappingButton::minimumSizeHint() const
{
    // Down to the longest word; below that the word itself would be cut.
    int longestWord = 0;
    for (const QString& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, fontMetrics().horizontalAdvance(word));
    return {2 * kPadding + iconRoom() + longestWord, theme::kTouchTarget};
}

int WrappingButton::heightForWidth(int width) const
{
    const QRect text = fontMetrics().boundingRect(QRect(0, 0, textWidthFor(width), 10000),
                                                  int(kTextFlags) | Qt::TextWordWrap, this->text());
    return std::max(theme::kTouchTarget, text.height() + 2 * kVerticalPadding);
}

void WrappingButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // The button's own look (background, border, focus ring) from the style, without its label...
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);

    // ...then the icon and the text, wrapped, centred as a block.
    const int available = textWidthFor(width());
    const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, available, 10000), int(kTextFlags) | Qt::TextWordWrap, text());
    const int blockWidth = iconRoom() + std::min(available, wrapped.width());
    int x = (width() - blockWidth) / 2;
    const QPalette::ColorRole role = QPalette::ButtonText;
    if (!icon().isNull()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QSize size = iconSize();
        icon().paint(&painter, QRect(QPoint(x, (height() - size.height()) / 2), size), Qt::AlignCenter, mode);
        x += iconRoom();
    }
    const QRect textRect(x, 0, std::min(available, wrapped.width()), height());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, role));
    painter.drawText(textRect, int(kTextFlags) | Qt::TextWordWrap, text());
}
