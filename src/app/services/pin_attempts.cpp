/*
 * Keeps two preferences: the count of wrong codes in a row and the moment, in epoch milliseconds,
 * when the current wait ends. recordFailure raises the count and moves the end to now plus
 * waitAfter(count); secondsToWait reads both back against the clock; recordSuccess removes both.
 * Below five failures the end is set to now, so no wait shows.
 */
#include "services/pin_attempts.h"

#include "platform/clock.h"
#include "platform/platform.h"

#include <algorithm>

namespace {

const QString kFailuresKey = QStringLiteral("pin_echecs");
const QString kWaitEndKey = QStringLiteral("pin_attente_fin"); // milliseconds since the epoch

// A figure and its unit never part at the end of a line: a no-break space joins them.
QString durationText(qint64 seconds)
{
    // 45 gives "45 s", 120 gives "2 min", 90 gives "1 min 30 s".
    if (seconds < 60)
        return QStringLiteral("%1\u00A0s").arg(seconds);
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds % 60;
    return rest == 0 ? QStringLiteral("%1\u00A0min").arg(minutes)
                     : QStringLiteral("%1\u00A0min %2\u00A0s").arg(minutes).arg(rest);
}

} // namespace

qint64 PinAttempts::waitAfter(qint64 failures)
{
    if (failures < kFreeAttempts)
        return 0;
    qint64 wait = kFirstWaitSeconds;
    // Failures 5 give 30 s, 6 give 60, 7 give 120; at 10 the wait goes 30, 60, 120, 240, 480, 960
    // and stops doubling, then min brings it to 900. Stopping at the cap keeps huge counts from
    // overflowing.
    for (qint64 beyond = failures - kFreeAttempts; beyond > 0 && wait < kLongestWaitSeconds; --beyond)
        wait *= 2;
    return std::min(wait, kLongestWaitSeconds);
}

qint64 PinAttempts::secondsToWait()
{
    const PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> waitEnd = preferences.getInt(kWaitEndKey);
    if (!waitEnd)
        return 0;
    const qint64 left = *waitEnd - platform::clock().now().toMSecsSinceEpoch();
    if (left <= 0)
        return 0;
    // A clock set back makes `left` larger than the wait for this count; clamping caps it.
    const qint64 longest = waitAfter(preferences.getInt(kFailuresKey).value_or(0)) * 1000;
    // Rounds up, so 1 ms left shows as 1 s and never 0 while a wait remains.
    return (std::min(left, longest) + 999) / 1000;
}

QString PinAttempts::waitMessage()
{
    const qint64 seconds = secondsToWait();
    if (seconds == 0)
        return {};
    return QStringLiteral("Trop de codes erronés. Réessayez dans %1.").arg(durationText(seconds));
}

void PinAttempts::recordFailure()
{
    PreferencesStore& preferences = platform::preferences();
    const qint64 failures = preferences.getInt(kFailuresKey).value_or(0) + 1;
    const qint64 waitEnd = platform::clock().now().toMSecsSinceEpoch() + waitAfter(failures) * 1000;
    // Both keys go in one change, so the count and the end always match.
    preferences.setMany({{kFailuresKey, failures}, {kWaitEndKey, waitEnd}});
}

void PinAttempts::recordSuccess()
{
    PreferencesStore& preferences = platform::preferences();
    // Removes the two keys and keeps every other preference; nothing is written when neither is
    // there.
    if (preferences.contains(kFailuresKey) || preferences.contains(kWaitEndKey))
        preferences.clearExcept([](const QString& key) { return key != kFailuresKey && key != kWaitEndKey; });
}
