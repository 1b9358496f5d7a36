#pragma once
// The time of day as the till sees it. Everything that stamps a record or a log line asks the clock,
// so tests can set the time.

#include <QDateTime>
#include <QString>

#include <utility>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still at one time, so that two runs of the same scripted sale print the same
// ticket to the byte (the demo's BRINDOVEL_DEMO_TIME). Never the clock of a till in use.
class StillClock final : public Clock {
public:
    explicit StillClock(QDateTime time) : time_(std::move(time)) {}
    QDateTime now() const override { return time_; }

private:
    QDateTime time_;
};

// A local time as the till writes it in records: ISO-8601 without zone, with milliseconds
// ("2025-03-12T18:40:05.123"). Fixed width, so text order is time order.
inline QString localIsoText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
