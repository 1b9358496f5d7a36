/*
 * Keeps the whole text apart from the shown one and cuts the shown text again from it whenever the
 * width or the font changes. The tooltip carries the whole text only while something is cut off.
 */
#include "ui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    // An Ignored width lets the layout give less than the size hint, so a long text never widens
    // its row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text)
{
    fullText_ = text;
    elide();
    updateGeometry();
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets the layout shrink the label to nothing; the height still follows the font.
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(fullText_), QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    // A negative contents width is treated as zero, which cuts the text down to nothing.
    const QString shown = fontMetrics().elidedText(fullText_, Qt::ElideRight, std::max(contentsRect().width(), 0));
    // Setting the text only when it changed avoids a repaint and a size update on every resize.
    if (shown != text())
        setText(shown);
    setToolTip(shown == fullText_ ? QString() : fullText_);
}
