#pragma once
// The time of day as the till sees it. Everything that stamps a record or a log line asks the clock,
// so tests can set the time.

#include <QDateTime>

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
