/*
 * Reports the network as Online unless Qt's default backend says Disconnected, and passes each
 * reachability change to the listener as a fresh current() value.
 */
#include "plugins/qt_connectivity_monitor.h"

#include <QNetworkInformation>

QtConnectivityMonitor::QtConnectivityMonitor()
{
    // Without a backend there is no signal to connect, so the listener is never called and
    // current() always answers Online.
    if (!QNetworkInformation::loadDefaultBackend())
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this, [this] {
        if (listener_)
            listener_(current());
    });
}

Connectivity QtConnectivityMonitor::current() const
{
    const QNetworkInformation* information = QNetworkInformation::instance();
    if (information && information->reachability() == QNetworkInformation::Reachability::Disconnected)
        return Connectivity::None;
    return Connectivity::Online;
}

void QtConnectivityMonitor::setListener(std::function<void(Connectivity)> listener)
{
    listener_ = std::move(listener);
}
