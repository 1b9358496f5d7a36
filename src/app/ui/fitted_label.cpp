/*
 * Holds a base font and a floor size. Each paint asks fittedFont for the largest pixel size, from
 * the base down, at which the text fits the current width, and whatever still overflows at the
 * floor is cut with an ellipsis. Size hints measure with the base font, so the layout offers the
 * full width when it can.
 */
#include "ui/fitted_label.h"

#include <QFontMetrics>
#include <QPainter>

FittedLabel::FittedLabel(const QFont& font, int minimumPixelSize, QWidget* parent)
    : QWidget(parent), font_(font), minimumPixelSize_(minimumPixelSize)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FittedLabel::setText(const QString& text)
{
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont FittedLabel::fittedFont() const
{
    QFont font = font_;
    // Tries sizes from the base down to one above the floor. With base 20, floor 11 and a width of
    // 100, it returns the first size at which the text is at most 100 pixels wide, or the floor
    // when none is.
    for (int size = font_.pixelSize(); size > minimumPixelSize_; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text_) <= width())
            return font;
    }
    font.setPixelSize(minimumPixelSize_);
    return font;
}

QSize FittedLabel::sizeHint() const
{
    const QFontMetrics metrics(font_);
    return {metrics.horizontalAdvance(text_), metrics.height()};
}

QSize FittedLabel::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

void FittedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFont font = fittedFont();
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    // Eliding changes nothing unless the text still overflows at the floor size.
    const QString shown = QFontMetrics(font).elidedText(text_, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
