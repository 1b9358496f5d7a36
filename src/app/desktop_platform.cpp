#include "desktop_platform.h"

#include "platform/sqlite_access.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

// The system clock, unless the demo asks for a still one (BRINDOVEL_DEMO_TIME, a local ISO-8601 time).
std::shared_ptr<Clock> clockOfThisRun()
{
    const QString demoTime = qEnvironmentVariable("BRINDOVEL_DEMO_TIME");
    if (demoTime.isEmpty())
        return std::make_shared<SystemClock>();
    const QDateTime time = QDateTime::fromString(demoTime, Qt::ISODateWithMs);
    if (!time.isValid()) {
        std::fprintf(stderr, "BRINDOVEL_DEMO_TIME ignored, not a local ISO-8601 time: %s\n", qPrintable(demoTime));
        return std::make_shared<SystemClock>();
    }
    return std::make_shared<StillClock>(time);
}

// The services hold Qt objects that run threads of their own (the back office's network access).
// They go while Qt still runs, when the application object ends: left to the library's static
// destructors, they would end after Windows has stopped every other thread at the process's exit,
// and waiting for those threads then never ends.
void releasePlatform()
{
    platform::install({});
}

} // namespace

void installDesktopPlatform(const QStringList& arguments, const HostPlugins& plugins)
{
    PlatformServices services;
    services.folders = std::make_shared<StandardFolders>();
    services.preferences = std::make_shared<PreferencesStore>(
        QDir(services.folders->applicationSupport()).filePath(QStringLiteral("preferences.json")));
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = clockOfThisRun();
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
    qRemovePostRoutine(releasePlatform);
    qAddPostRoutine(releasePlatform);
}
