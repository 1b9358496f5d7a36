#pragma once
// What the system says about this machine and this program: the computer name and the application's
// name, sent with each sign-in so the back office can tell installations apart.

#include <QString>

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // Each raises AppError when the system cannot tell.
    virtual QString computerName() const = 0;
    virtual QString applicationName() const = 0;
};

class SystemDeviceInfo final : public DeviceInfo {
public:
    QString computerName() const override;
    QString applicationName() const override;
};
