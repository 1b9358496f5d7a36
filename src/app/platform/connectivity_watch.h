#pragma once
// Every part of the till that follows the network state (the till's upload watch, today's sales
// screen) subscribes here. The host's connectivity monitor takes a single listener; this watch is
// that listener and hands each change to all its subscribers, so a screen that follows the network
// for a while never takes the till's place.

#include "platform/plugins.h"

#include <QObject>

#include <functional>

class ConnectivityWatch : public QObject {
    Q_OBJECT
public:
    // Calls `listener` on the event loop at every change reported by the monitor, for as long as
    // `context` lives. Fails (AppError) when no monitor is installed.
    static QMetaObject::Connection subscribe(QObject* context, std::function<void(Connectivity)> listener);

signals:
    void changed(Connectivity state);

private:
    static ConnectivityWatch& instance();
};
