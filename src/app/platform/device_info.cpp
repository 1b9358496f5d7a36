/*
 * Reads the host name and the application name from Qt and raises AppError when either is empty.
 * The version falls back to the compiled BRINDOVEL_VERSION when the application sets none.
 */
#include "platform/device_info.h"

#include "platform/app_error.h"

#include <QCoreApplication>
#include <QSysInfo>

QString SystemDeviceInfo::computerName() const
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw AppError(QStringLiteral("le système ne donne pas le nom de l'ordinateur"));
    return name;
}

QString SystemDeviceInfo::applicationName() const
{
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        throw AppError(QStringLiteral("le système ne donne pas le nom de l'application"));
    return name;
}

// Defined on the base class, so subclasses that do not override it get this same fallback.
QString DeviceInfo::applicationVersion() const
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral(BRINDOVEL_VERSION) : version;
}
