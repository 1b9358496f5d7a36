#pragma once
// The sign-in screen's data and rules: the two fields, the password masking, the attempt and its
// message. A successful sign-in stores the session (the token protected, never the password), opens
// the merchant's database and asks for the till. Without network, a stored session opens the till
// straight away.
//
// Each sign-in tells the back office which installation signs in: "local_device_uuid" (32 lowercase hex
// digits from a secure random source, made once per installation), the computer and application names.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct BackOfficeReply;

struct DeviceIdentity {
    QString deviceId;
    QString deviceName;  // computer name + " (" + application name + ")"
    QString platform;    // always "windows": what the back office knows this till as
};

class LoginPageState : public QObject {
    Q_OBJECT
public:
    static inline const QString kLocalDeviceIdKey = QStringLiteral("local_device_uuid");
    static constexpr int kLoggedBodyLength = 200;

    explicit LoginPageState(QObject* parent = nullptr) : QObject(parent) {}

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

    DeviceIdentity getDeviceInfo();
    QString getOrCreateLocalDeviceId();
    // Opens the merchant's database, then asks for the till in place of everything.
    void goToPOS(qint64 userId);

signals:
    void changed();
    // The session is open: the whole navigation stack gives way to the till.
    void tillRequested();

private:
    void openStoredSession();
    void handleAnswer(const BackOfficeReply& reply, const QString& sentDeviceId);
    void storeSession(const nlohmann::json& answer, const QString& sentDeviceId);
    void fail(const QString& logLine, const QString& message);

    QString email_;
    QString password_;
    bool passwordHidden_ = true;
    bool loading_ = false;
    std::optional<QString> message_;
};
