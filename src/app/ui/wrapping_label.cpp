/*
 * Answers height-for-width questions from a four-slot ring of remembered (width, height) pairs,
 * asking QLabel only for widths it has not yet remembered. Each question first compares the text,
 * font, margins, frame, indent and margin with the values recorded at the last reset, and empties
 * the ring when any of them differs. Style and font change events also empty the ring.
 */
#include "ui/wrapping_label.h"

#include <QEvent>

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);
}

bool WrappingLabel::sameLayoutInputs() const
{
    return measuredText_ == text() && measuredFont_ == font() && measuredMargins_ == contentsMargins()
           && measuredFrame_ == frameWidth() && measuredIndent_ == indent() && measuredMargin_ == margin();
}

int WrappingLabel::heightForWidth(int width) const
{
    // Without word wrap, QLabel's own answer is used and nothing is remembered.
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    if (!sameLayoutInputs()) {
        heights_.fill({});
        measuredText_ = text();
        measuredFont_ = font();
        measuredMargins_ = contentsMargins();
        measuredFrame_ = frameWidth();
        measuredIndent_ = indent();
        measuredMargin_ = margin();
    }
    for (const Measured& measured : heights_) {
        if (measured.width == width)
            return measured.height;
    }
    const int height = QLabel::heightForWidth(width);
    // A new width overwrites the oldest slot: after the widths 100, 200, 300 and 400, a fifth
    // width of 500 replaces 100, and next_ moves on to 1.
    heights_[next_] = {width, height};
    next_ = (next_ + 1) % heights_.size();
    return height;
}

void WrappingLabel::changeEvent(QEvent* event)
{
    // A style sheet can change the frame or the padding without touching the font or the margins.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        heights_.fill({});
    QLabel::changeEvent(event);
}
