#pragma once
// The diagnostic log: the last 150 noteworthy events (sign-in attempts, cashier changes, report
// requests and answers), kept in the preferences store so that they survive restarts and can be read
// and copied from a screen on a counter where nobody sees a console. Oldest entry first.
// Each entry is "[dd/MM HH:mm:ss] " + message, in local time, without year.
//
// Never put a secret (token, password, code) in a message.

#include <QString>
#include <QStringList>

class DebugLogService {
public:
    static constexpr int kMaxEntries = 150;
    static const QString kPreferenceKey; // "debug_log_entries"

    // Appends one stamped entry, keeps the last 150, then echoes the bare message on the console.
    // Never fails: a log that cannot be stored is only reported on the console.
    static void log(const QString& message);
    static QStringList getLogs();
    static void clear();
};
