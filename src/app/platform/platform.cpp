/*
 * Holds the platform services in one process-wide registry and hands each out by reference.
 * install swaps in a new set and returns the previous one, so a test can put it back. Each service
 * accessor raises AppError naming the service when its slot is empty. deployment is the exception:
 * it is a plain value and is always returned.
 */
#include "platform/platform.h"

#include "platform/app_error.h"

namespace platform {
namespace {

PlatformServices& registry()
{
    // A function-local static is built on first use, whatever the order in which static objects
    // are initialized.
    static PlatformServices current;
    return current;
}

template <typename T>
T& required(T* service, const char* name)
{
    if (!service)
        throw AppError(QStringLiteral("Service de la plateforme absent : %1").arg(QLatin1String(name)));
    return *service;
}

} // namespace

PlatformServices install(PlatformServices services)
{
    // Swapping instead of assigning hands the old services back to the caller instead of
    // destroying them here.
    std::swap(registry(), services);
    return services;
}

const PlatformServices& services() { return registry(); }

PreferencesStore& preferences() { return required(registry().preferences.get(), "preferences"); }
SqliteAccess& sqlite() { return required(registry().sqlite.get(), "sqlite"); }
const Folders& folders() { return required(registry().folders.get(), "folders"); }
const Clock& clock() { return required(registry().clock.get(), "clock"); }
Clipboard& clipboard() { return required(registry().clipboard.get(), "clipboard"); }
NativeChannels& channels() { return required(registry().channels.get(), "channels"); }
BackOfficeClient& backOffice() { return required(registry().backOffice.get(), "backOffice"); }
SecretProtection& secrets() { return required(registry().secrets.get(), "secrets"); }
const DeviceInfo& deviceInfo() { return required(registry().deviceInfo.get(), "deviceInfo"); }
ConnectivityMonitor& connectivity() { return required(registry().connectivity, "connectivity"); }
UrlLauncher& urlLauncher() { return required(registry().urlLauncher, "urlLauncher"); }
RawPrinting& rawPrinting() { return required(registry().rawPrinting, "rawPrinting"); }
const DeploymentSettings& deployment() { return registry().deployment; }

} // namespace platform
