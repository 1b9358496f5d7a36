/*
 * Draws a 270° arc whose start turns while the widget is shown; the timer runs only between
 * showEvent and hideEvent.
 */
#include "ui/progress_spinner.h"

#include <QPainter>

ProgressSpinner::ProgressSpinner(QColor color, int diameter, QWidget* parent)
    : QWidget(parent), color_(color), diameter_(diameter)
{
    setObjectName(QStringLiteral("progressSpinner"));
    setFixedSize(diameter, diameter);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // At 6° per 16 ms tick, one turn takes 60 ticks, about a second.
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At least 3 px, else a ninth of the diameter: 36 gives 4; the circle is inset by it on every
    // side.
    const int stroke = std::max(3, diameter_ / 9);
    QPen pen(color_, stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF circle = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts angles in sixteenths of a degree, anticlockwise.
    painter.drawArc(circle, -angle_ * 16, 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}
