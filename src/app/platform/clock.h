#pragma once
// The time of day as the till sees it. Everything that stamps a record or a log line asks the clock,
// so tests can set the time.

#include <QDateTime>
#include <QString>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A local time as the till writes it in records: ISO-8601 without zone, with milliseconds
// ("2025-03-12T18:40:05.123"). Fixed width, so text order is time order.
inline QString localIsoText(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
