/*
 * Builds and installs a full set of platform services for one test, keeping the set that was
 * installed before and putting it back in the destructor. The later helpers all copy the installed
 * set, change one field, and install the copy, so the other services and the fakes stay the same
 * objects.
 */
#include "support/test_platform.h"

#include "database/db_helper.h"
#include "platform/sqlite_access.h"
#include "platform/secret_box_protection.h"

#include <QDir>

TestPlatform::TestPlatform()
{
    PlatformServices services;
    // The folders, the preferences file and the key file all sit under the temporary folder, which
    // is removed with this object.
    services.folders = std::make_shared<FoldersUnder>(dir_.path());
    services.preferences = std::make_shared<PreferencesStore>(preferencesPath());
    services.sqlite = std::make_shared<SqliteAccess>();
    // The clock and clipboard are shared with the members, so clock() and clipboard() reach the
    // very objects the code under test uses.
    services.clock = clock_;
    services.clipboard = clipboard_;
    services.channels = std::make_shared<NativeChannels>();
    services.backOffice = std::make_shared<BackOfficeClient>();
    // The key file only: a test never touches the desktop's keyring.
    services.secrets = std::make_shared<SecretBoxProtection>(
        std::make_shared<KeyFileStore>(QDir(dir_.path()).filePath(QStringLiteral("support/session.key"))));
    services.deviceInfo = std::make_shared<SystemDeviceInfo>();
    // These fakes are members handed over by address, so the installed services must not outlive
    // this object; the destructor reinstalls previous_ for that reason.
    services.connectivity = &connectivity_;
    services.urlLauncher = &urlLauncher_;
    services.rawPrinting = &rawPrinting_;
    services.deployment = DeploymentSettings::buildDefaults();
    services.deployment.siteRoot = QStringLiteral("http://127.0.0.1:9");
    previous_ = platform::install(std::move(services));
    DBHelper::instance().reset();
}

TestPlatform::~TestPlatform()
{
    // Reset while this test's services are still installed, before previous_ goes back.
    DBHelper::instance().reset();
    platform::install(std::move(previous_));
}

QString TestPlatform::preferencesPath() const
{
    return QDir(dir_.path()).filePath(QStringLiteral("support/preferences.json"));
}

void TestPlatform::reopenPreferences()
{
    PlatformServices services = platform::services();
    // Only the store is replaced; the file is kept, so values written earlier are read back as
    // after a restart.
    services.preferences = std::make_shared<PreferencesStore>(preferencesPath());
    platform::install(std::move(services));
}

void TestPlatform::modify(const std::function<void(PlatformServices&)>& change)
{
    PlatformServices services = platform::services();
    change(services);
    platform::install(std::move(services));
}

void TestPlatform::setSiteRoot(const QString& siteRoot)
{
    modify([&](PlatformServices& services) { services.deployment.siteRoot = siteRoot; });
}
