#include "desktop_platform.h"

#include "platform/sqlite_access.h"
#include "platform/platform.h"

#include <QDir>

void installDesktopPlatform(const QStringList& arguments, const HostPlugins& plugins)
{
    PlatformServices services;
    services.folders = std::make_shared<StandardFolders>();
    services.preferences = std::make_shared<PreferencesStore>(
        QDir(services.folders->applicationSupport()).filePath(QStringLiteral("preferences.json")));
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = std::make_shared<SystemClock>();
    services.clipboard = std::make_shared<SystemClipboard>();
    services.channels = std::make_shared<NativeChannels>();
    services.backOffice = std::make_shared<BackOfficeClient>();
    services.secrets = makeSystemSecretProtection(services.folders->applicationSupport());
    services.deviceInfo = std::make_shared<SystemDeviceInfo>();
    services.connectivity = plugins.connectivity;
    services.urlLauncher = plugins.urlLauncher;
    services.rawPrinting = plugins.rawPrinting;
    services.deployment = DeploymentSettings::resolve(
        arguments, [](const char* name) { return qEnvironmentVariable(name); });
    platform::install(std::move(services));
}
