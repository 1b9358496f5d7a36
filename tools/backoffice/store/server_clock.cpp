/*
 * Hands out local-time stamps that strictly increase within one ServerClock, plus today's date for
 * reports.
 */
#include "store/server_clock.h"

#include <QRegularExpression>

namespace {

const QString stampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

} // namespace

QString ServerClock::stamp()
{
    QDateTime now = QDateTime::currentDateTime();
    // E.g. two calls in one millisecond give .123 and .124, and a clock set back continues from
    // the last stamp.
    if (last_.isValid() && now <= last_)
        now = last_.addMSecs(1);
    last_ = now;
    return now.toString(stampFormat);
}

void ServerClock::notBefore(const QString& earlier)
{
    const QDateTime parsed = QDateTime::fromString(earlier, stampFormat);
    // Unparseable or older texts leave last_ unchanged.
    if (parsed.isValid() && (!last_.isValid() || parsed > last_))
        last_ = parsed;
}

QString ServerClock::today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

bool ServerClock::isStamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}(\\.\\d{1,6})?$"));
    return pattern.match(text).hasMatch();
}
