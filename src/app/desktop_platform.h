#pragma once
// Fills the platform registry for a real run of the till: the standard folders (or BRINDOVEL_HOME),
// the preferences file in the application-support folder, SQLite, the system clock and clipboard, the
// named channels (none handled on the desktop), the host's plug-ins and the deployment settings.

#include "platform/plugins.h"

#include <QStringList>

struct HostPlugins {
    ConnectivityMonitor* connectivity = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    RawPrinting* rawPrinting = nullptr;
};

void installDesktopPlatform(const QStringList& arguments, const HostPlugins& plugins);
