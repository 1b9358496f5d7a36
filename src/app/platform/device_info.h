#pragma once
// What the system says about this machine and this program: the computer name and the application's
// name, sent with each sign-in so the back office can tell installations apart, and the version shown
// on the About screen.

#include <QString>

class DeviceInfo {
public:
    virtual ~DeviceInfo() = default;
    // Each raises AppError when the system cannot tell.
    virtual QString computerName() const = 0;
    virtual QString applicationName() const = 0;
    // The version the application reports, else the version this library was built as ("1.0.0").
    virtual QString applicationVersion() const;
};

class SystemDeviceInfo final : public DeviceInfo {
public:
    QString computerName() const override;
    QString applicationName() const override;
};
