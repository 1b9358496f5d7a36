#pragma once
// What the diagnostic log screen shows and does: the stored entries newest first, copying them all to
// the clipboard, and clearing the log.

#include <QObject>
#include <QStringList>

class DebugLogPageState : public QObject {
    Q_OBJECT
public:
    explicit DebugLogPageState(QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    // Newest first.
    const QStringList& entries() const { return entries_; }
    bool hasEntries() const { return !entries_.isEmpty(); }

    void load();
    // The shown entries, joined with "\n", to the clipboard; then a message bar says so.
    void copyAll();
    // Clears at once, without asking, then loads again.
    void clearAll();

signals:
    void changed();

private:
    bool loading_ = true;
    QStringList entries_;
};
