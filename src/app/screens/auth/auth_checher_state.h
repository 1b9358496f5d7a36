#pragma once
// The session gate's decision. A session exists when the preferences hold both "user_id" and
// "api_token" (any value, an empty token included): then the merchant's database is opened and the
// till comes next, without any network. Otherwise the sign-in screen comes next.

#include <QObject>
#include <QString>

class AuthCheckerState : public QObject {
    Q_OBJECT
public:
    enum class Destination { SignIn, Till, DatabaseFailed };

    explicit AuthCheckerState(QObject* parent = nullptr) : QObject(parent) {}

    Destination decide();
    // What went wrong when the decision is DatabaseFailed.
    const QString& failure() const { return failure_; }

private:
    QString failure_;
};
