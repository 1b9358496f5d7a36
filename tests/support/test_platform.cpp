#include "support/test_platform.h"

#include "database/db_helper.h"
#include "database/sqlite_access.h"

#include <QDir>

TestPlatform::TestPlatform()
{
    PlatformServices services;
    services.folders = std::make_shared<FoldersUnder>(dir_.path());
    services.preferences = std::make_shared<PreferencesStore>(preferencesPath());
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = clock_;
    services.clipboard = clipboard_;
    services.channels = std::make_shared<NativeChannels>();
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
    services.preferences = std::make_shared<PreferencesStore>(preferencesPath());
    platform::install(std::move(services));
}
