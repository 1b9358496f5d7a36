#pragma once
// The sign-in screen: a card on a blue gradient with the logo, the e-mail and password fields (with the
// eye that unmasks the password), the "Se connecter" button that spins while an attempt runs, the
// error message above the fields, and the link to the diagnostic log. A tap outside the fields takes
// the keyboard focus away.

#include <QWidget>

class LoginPageState;
class ProgressSpinner;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget* parent = nullptr);

    LoginPageState& state() const { return *state_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* buildCard();
    void render();
    void submit();
    void openTill();

    LoginPageState* state_;
    QFrame* messageBox_ = nullptr;
    QLabel* messageText_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QToolButton* passwordToggle_ = nullptr;
    QPushButton* loginButton_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
};
