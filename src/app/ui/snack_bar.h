#pragma once
// One message bar, floating at the bottom of the screen that owns it (its parent), or of the part of
// it the screen gives for messages (MessageArea). The bar is painted in the request's colour (no
// style sheet per bar), has a close button, and goes away when swiped sideways. Its action runs after
// the bar closed, guarded: an error is logged and shown on the bar instead of ending the process.

#include "ui/message_host.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

class SnackBar : public QWidget {
    Q_OBJECT
public:
    // The bar of `screen`, created hidden the first time.
    static SnackBar* of(QWidget* screen);

    void present(const SnackBarRequest& request);
    void dismiss();
    QString text() const;
    bool isShowing() const { return !isHidden(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit SnackBar(QWidget* screen);
    void place();
    void runAction();

    QWidget* screen_;
    QLabel* text_;
    QPushButton* action_;
    QToolButton* close_;
    QColor background_;
    QTimer hideTimer_;
    std::function<void()> onAction_;
    std::optional<int> swipeStartX_;
    int swipeOffset_ = 0;
};
