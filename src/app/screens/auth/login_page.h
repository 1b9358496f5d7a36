#pragma once
// The sign-in screen. For now it presents the till and leads to the diagnostic log; the sign-in form
// arrives with the back-office connection.

#include <QWidget>

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);
};
