#pragma once
// Fills the platform registry for a real run of the till: the standard folders (or BRINDOVEL_HOME),
// the preferences file in the application-support folder, SQLite, the system clock (or the demo's still
// clock, BRINDOVEL_DEMO_TIME) and clipboard, the
// named channels (none handled on the desktop), the back-office client, the token protection of this
// system, the device information, the host's plug-ins and the deployment settings.

#include "platform/plugins.h"

#include <QStringList>

struct HostPlugins {
    ConnectivityMonitor* connectivity = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    RawPrinting* rawPrinting = nullptr;
};

void installDesktopPlatform(const QStringList& arguments, const HostPlugins& plugins);
