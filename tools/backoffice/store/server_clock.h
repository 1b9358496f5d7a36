#pragma once
// The back office's time stamps: local time "yyyy-MM-dd HH:mm:ss.zzz", strictly increasing. The
// catalogue's "server_time" and every product change take their stamp here, so "changed after the
// marker" never misses nor repeats a change, even two in the same millisecond.

#include <QDateTime>
#include <QString>

class ServerClock {
public:
    // A stamp later than every stamp given before (and than `floor`, see below).
    QString stamp();
    // Makes every later stamp come after `earlier` (a stamp read back from the database at start).
    void notBefore(const QString& earlier);

    // Today's local date as "yyyy-MM-dd", the day the reports cover.
    static QString today();
    static bool isStamp(const QString& text);

private:
    QDateTime last_;
};
