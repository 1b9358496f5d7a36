// Writes the preferences file over and over until it is killed: the crash test's victim.
// Usage: preferences_crash_writer <file>

#include "platform/preferences_store.h"

#include <QCoreApplication>
#include <QString>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    PreferencesStore store(QString::fromLocal8Bit(argv[1]));
    // A large value makes each write long enough for the kill to land in the middle of one.
    const QString filler(256 * 1024, QLatin1Char('x'));
    for (qint64 round = store.getInt(QStringLiteral("round")).value_or(0) + 1;; ++round) {
        store.setString(QStringLiteral("filler"), filler + QString::number(round));
        store.setInt(QStringLiteral("round"), round);
    }
}
