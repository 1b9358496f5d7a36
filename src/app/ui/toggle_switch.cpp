/*
 * Draws a checkable button as a switch. sizeHint() reserves a touch-sized box for the track and
 * its focus ring, plus the text width and a 16-pixel gap when there is text. trackRect() pins the
 * track to the right edge. paintEvent() draws the text, the keyboard ring, the track and the knob
 * from the checked, enabled and pressed states.
 */
#include "ui/toggle_switch.h"

#include "ui/theme.h"

#include <QEvent>
#include <algorithm>
#include <QPainter>

namespace {

constexpr int kTextGap = 16;
constexpr int kKnobInset = 3;
constexpr int kFocusRingWidth = 2;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setText(text);
    setAccessibleName(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without text the width stays fixed; with text the widget may stretch, and the extra width
    // goes to the text because the track stays at the right.
    setSizePolicy(text.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    // The track plus room for the focus ring, inside a touch-sized target.
    const int switchWidth = std::max(theme::kTouchTarget, kTrackWidth + 2 * (kFocusRingWidth + 2));
    if (text().isEmpty())
        return {switchWidth, theme::kTouchTarget};
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {textWidth + kTextGap + switchWidth, std::max(theme::kTouchTarget, fontMetrics().height())};
}

QRectF ToggleSwitch::trackRect() const
{
    // The 4 pixels left at the right cover the ring, drawn 3 pixels outside the track with a
    // 2-pixel pen.
    const qreal right = width() - (kFocusRingWidth + 2);
    return {right - kTrackWidth, (height() - kTrackHeight) / 2.0, qreal(kTrackWidth), qreal(kTrackHeight)};
}

void ToggleSwitch::changeEvent(QEvent* event)
{
    // The text's width sets the switch's.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(event);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const qreal opacity = isEnabled() ? 1.0 : 0.4;
    painter.setOpacity(opacity);

    if (!text().isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        const QRectF textArea(0, 0, trackRect().left() - kTextGap, height());
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

    const QRectF track = trackRect();
    const qreal radius = track.height() / 2;
    // The ring that the theme shows on buttons reached by the keyboard.
    if (hasFocus() && property("keyboardFocus").toBool()) {
        painter.setPen(QPen(theme::focusRing, kFocusRingWidth));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-3, -3, 3, 3);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }

    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::sky);
    } else {
        painter.setPen(QPen(theme::textSecondary, 1.5));
        painter.setBrush(theme::placeholder);
    }
    // The off track is inset by half its 1.5-pixel outline, so it takes the same room as the
    // filled on track.
    const QRectF trackShape = on ? track : track.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.drawRoundedRect(trackShape, trackShape.height() / 2, trackShape.height() / 2);

    // With the 26-pixel track the knob is 20 pixels across when on and 16 when off.
    const qreal knobDiameter = track.height() - 2 * kKnobInset - (on ? 0 : 4);
    // The centre sits one radius (13 pixels) in from the track's end, so the knob lines up with
    // the rounded end.
    const qreal knobCentreX = on ? track.right() - radius : track.left() + radius;
    const QPointF knobCentre(knobCentreX, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? theme::textPrimary : theme::textSecondary);
    painter.drawEllipse(knobCentre, knobDiameter / 2, knobDiameter / 2);
    if (isDown()) { // a halo under the finger
        QColor halo = on ? theme::sky : theme::textSecondary;
        halo.setAlpha(70);
        painter.setBrush(halo);
        painter.drawEllipse(knobCentre, radius + 6, radius + 6);
    }
}
