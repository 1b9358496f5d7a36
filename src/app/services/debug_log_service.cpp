/*
 * Keeps the log as one string list under one preference key: each call reads the whole list,
 * appends, trims to the newest entries and writes it all back.
 */
#include "services/debug_log_service.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"

const QString DebugLogService::kPreferenceKey = QStringLiteral("debug_log_entries");

void DebugLogService::log(const QString& message)
{
    QStringList entries = getLogs();
    const QString stamp = platform::clock().now().toString(QStringLiteral("dd/MM HH:mm:ss"));
    entries.append(QLatin1Char('[') + stamp + QStringLiteral("] ") + message);
    // With 150 stored, the append makes 151 and mid(1) drops the oldest one.
    if (entries.size() > kMaxEntries)
        entries = entries.mid(entries.size() - kMaxEntries);
    try {
        platform::preferences().setStringList(kPreferenceKey, entries);
    } catch (const AppError& error) {
        console::line(QStringLiteral("❌ Journal de diagnostic non enregistré : %1").arg(error.message()));
    }
    console::line(message);
}

QStringList DebugLogService::getLogs()
{
    // After clear() or before any log, the missing key gives an empty list.
    return platform::preferences().getStringList(kPreferenceKey).value_or(QStringList{});
}

void DebugLogService::clear()
{
    platform::preferences().remove(kPreferenceKey);
}
