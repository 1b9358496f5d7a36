#pragma once
// An indeterminate circular progress indicator: an arc that turns while the widget is visible.

#include <QColor>
#include <QTimer>
#include <QWidget>

class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QColor color = Qt::white, int diameter = 36, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int diameter_;
    int angle_ = 0;
    QTimer timer_;
};
