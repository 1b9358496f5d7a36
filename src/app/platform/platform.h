#pragma once
// The registry of platform services. The entry point fills it once at start; tests fill it with fakes
// (tests/support). Services and states reach the outside world only through these accessors.

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "platform/folders.h"
#include "platform/native_channels.h"
#include "platform/plugins.h"
#include "platform/preferences_store.h"

#include <memory>

class SqliteAccess;

struct PlatformServices {
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SqliteAccess> sqlite;
    std::shared_ptr<Folders> folders;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<NativeChannels> channels;
    // The host's plug-ins: owned by the host, alive for the whole process.
    ConnectivityMonitor* connectivity = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    RawPrinting* rawPrinting = nullptr;
    DeploymentSettings deployment;
};

namespace platform {

// Replaces the whole registry; returns the previous one.
PlatformServices install(PlatformServices services);
const PlatformServices& services();

// Each accessor fails loudly (AppError) when its service was never installed.
PreferencesStore& preferences();
SqliteAccess& sqlite();
const Folders& folders();
const Clock& clock();
Clipboard& clipboard();
NativeChannels& channels();
ConnectivityMonitor& connectivity();
UrlLauncher& urlLauncher();
RawPrinting& rawPrinting();
const DeploymentSettings& deployment();

} // namespace platform
