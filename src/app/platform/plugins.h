#pragma once
// The three native plug-ins the host executable hands to the application library. They cross the
// library boundary, so they are plain C++ interfaces: no QObject, no exceptions thrown across.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class Connectivity { None, Online };

class ConnectivityMonitor {
public:
    virtual ~ConnectivityMonitor() = default;
    virtual Connectivity current() const = 0;
    // One listener, called on the event loop at every change; an empty function removes it.
    virtual void setListener(std::function<void(Connectivity)> listener) = 0;
};

class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    // Opens a web or chat address in the user's default application; false when nothing could open it.
    virtual bool open(const QString& url) = 0;
};

// Both calls may block (a spooler or scheduler that is slow to answer): the till makes them on a
// printer thread of its own, one at a time, never on the UI thread.
class RawPrinting {
public:
    virtual ~RawPrinting() = default;
    // The printers installed on this machine, by name. Never waits on network printers.
    virtual QStringList listPrinters() = 0;
    // Sends `bytes` untouched as one raw job. Nothing on success, else the spooler's own error text.
    virtual std::optional<QString> printRaw(const QString& printerName, const QByteArray& bytes) = 0;
};
