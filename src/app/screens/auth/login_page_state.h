#pragma once
// The sign-in screen's data and rules: the two fields, the password masking, the attempt and its
// message. The attempt itself (request, answer, stored session) belongs to SignInService; this state
// decides what the screen shows. Without network, a stored session opens the till straight away.
//
// A screen opened because the till ended a session (the back office refused it) starts with the
// reason as its message.

#include "services/sign_in_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class LoginPageState : public QObject {
    Q_OBJECT
public:
    explicit LoginPageState(QObject* parent = nullptr);

    const QString& email() const { return email_; }
    const QString& password() const { return password_; }
    bool passwordHidden() const { return passwordHidden_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& message() const { return message_; }

    void setEmail(const QString& email) { email_ = email; }
    void setPassword(const QString& password) { password_ = password; }
    void togglePasswordVisibility();

    // The sign-in attempt of the button. Never fails: every failure ends as a message.
    QCoro::Task<void> handleLogin();

    DeviceIdentity getDeviceInfo() { return SignInService::getDeviceInfo(); }
    QString getOrCreateLocalDeviceId() { return SignInService::getOrCreateLocalDeviceId(); }
    // Opens the merchant's database, then asks for the till in place of everything.
    void goToPOS(qint64 userId);

signals:
    void changed();
    // The session is open: the whole navigation stack gives way to the till.
    void tillRequested();
    // An attempt ended without a session: the screen gives the password field the focus again.
    void attemptFailed();

private:
    void openStoredSession();
    void fail(const QString& logLine, const QString& message);

    QString email_;
    QString password_;
    bool passwordHidden_ = true;
    bool loading_ = false;
    std::optional<QString> message_;
};
