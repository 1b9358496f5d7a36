#pragma once
// The connectivity plug-in: Qt's network information backend of the system. Where no backend can be
// loaded, or it cannot tell, the till assumes a network: requests then fail on their own and are
// retried later, whereas a wrong "offline" would stop every upload.

#include "platform/plugins.h"

#include <QObject>

class QtConnectivityMonitor final : public QObject, public ConnectivityMonitor {
    Q_OBJECT
public:
    QtConnectivityMonitor();

    Connectivity current() const override;
    void setListener(std::function<void(Connectivity)> listener) override;

private:
    std::function<void(Connectivity)> listener_;
};
