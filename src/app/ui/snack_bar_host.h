#pragma once
// The MessageHost of the window: one bar floating at the bottom of the widget it covers.

#include "ui/message_host.h"

#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

class SnackBarHost : public QWidget, public MessageHost {
    Q_OBJECT
public:
    // Covers `area`, following its size; shown only while a message is.
    explicit SnackBarHost(QWidget* area);

    void showSnackBar(const SnackBarRequest& request) override;
    void hideSnackBar() override;

    QString currentText() const;
    bool isShowingMessage() const { return isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeAtBottom();

    QWidget* area_;
    QLabel* text_;
    QPushButton* action_;
    QTimer hideTimer_;
    std::function<void()> onAction_;
};
