#pragma once
// Signing the till in to a back-office account: the request with this installation's identity, the
// reading of the answer, and the session it stores. The sign-in screen's state drives it and turns its
// outcome into what the screen shows.
//
// A successful answer is checked whole before anything is stored, then the session ("user_id",
// "company_name", "api_token" protected, "last_online_check", "device_id") is written in one change:
// a failing disk never pairs one merchant's id with another one's token. The password is never stored.
//
// Each sign-in tells the back office which installation signs in: "local_device_uuid" (32 lowercase hex
// digits from a secure random source, made once per installation), the computer and application names.

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct DeviceIdentity {
    QString deviceId;
    QString deviceName;  // computer name + " (" + application name + ")"
    QString platform;    // always "windows": what the back office knows this till as
};

// How an online attempt ended: the merchant now signed in, or the diagnostic line and the message.
struct SignInOutcome {
    std::optional<qint64> userId;
    QString logLine;
    QString message;
};

class SignInService {
public:
    static inline const QString kLocalDeviceIdKey = QStringLiteral("local_device_uuid");
    static constexpr int kLoggedBodyLength = 200;

    // The online attempt with the fields as typed (they are trimmed here). Never fails: a failure is an
    // outcome without user id. Nothing is stored unless the answer is a whole success.
    static QCoro::Task<SignInOutcome> signIn(QString email, QString password);

    // The merchant of the stored session, when one is stored ("user_id" and "api_token" both present).
    static std::optional<qint64> storedSessionUserId();
    // Opens the merchant's database; raises what the store raises.
    static void openMerchantDatabase(qint64 userId);

    static DeviceIdentity getDeviceInfo();
    static QString getOrCreateLocalDeviceId();
};
