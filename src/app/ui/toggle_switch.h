#pragma once
// An on/off switch: a rounded track with a round knob that sits right and takes the accent colour
// when on, left and grey when off. Painted, so it stays sharp at any screen scale and needs no style
// sheet. It is a checkable button: a tap, Space, or the accessibility "toggle" action flip it, and
// `toggled` / `clicked` report it. With a text, the text reads on its left and the whole width is
// the target.

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& text = QString(), QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The track's place inside the widget: its right end, centred vertically.
    QRectF trackRect() const;

    static constexpr int kTrackWidth = 46;
    static constexpr int kTrackHeight = 26;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
    void changeEvent(QEvent* event) override;
};
