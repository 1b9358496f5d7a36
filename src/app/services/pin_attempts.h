#pragma once
// Wrong cashier codes in a row, and the wait they impose: after five, no code is taken for 30 s, and
// each further wrong code doubles the wait, up to 15 minutes. A right code ends the count. One count
// for the whole till (the cashier picker and the lock alike), kept in the preferences so that closing
// and opening the till again does not start it afresh.

#include <QString>

class PinAttempts {
public:
    static constexpr int kFreeAttempts = 5;
    static constexpr qint64 kFirstWaitSeconds = 30;
    static constexpr qint64 kLongestWaitSeconds = 15 * 60;

    // The wait imposed by `failures` wrong codes in a row, in seconds (0 below five).
    static qint64 waitAfter(qint64 failures);
    // Seconds before the next code may be typed; 0 when it may be now. Never more than the wait
    // itself, however the clock was set meanwhile.
    static qint64 secondsToWait();
    // "Trop de codes erronés. Réessayez dans 30 s." for a wait under way; empty when there is none.
    static QString waitMessage();

    // A wrong code; raises AppError when the preferences cannot be written.
    static void recordFailure();
    // A right code: the count starts again from nothing.
    static void recordSuccess();
};
