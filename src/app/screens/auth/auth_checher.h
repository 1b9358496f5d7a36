#pragma once
// The session gate, first screen of the till: a navy screen with a white spinner while it decides,
// then the sign-in screen or the till replaces the whole navigation stack.

#include <QWidget>

class AuthCheckerState;
class QLabel;
class QPushButton;

class AuthChecker : public QWidget {
    Q_OBJECT
public:
    explicit AuthChecker(QWidget* parent = nullptr);

private:
    void decide();

    AuthCheckerState* state_;
    QLabel* failure_;
    QPushButton* retry_;
};
