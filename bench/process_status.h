#pragma once
// A figure of this process's /proc/self/status, such as "VmRSS" (resident memory) or "VmHWM" (its
// peak), in kB; -1 when it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

inline qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
