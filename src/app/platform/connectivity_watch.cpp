#include "platform/connectivity_watch.h"

#include "platform/platform.h"

ConnectivityWatch& ConnectivityWatch::instance()
{
    static ConnectivityWatch watch;
    return watch;
}

QMetaObject::Connection ConnectivityWatch::subscribe(QObject* context, std::function<void(Connectivity)> listener)
{
    // Installed again at each subscription: the monitor may have been replaced since (tests do).
    platform::connectivity().setListener([](Connectivity state) { emit instance().changed(state); });
    return connect(&instance(), &ConnectivityWatch::changed, context, std::move(listener));
}
