#pragma once
// Pictures of a screen or a printed job for people to look at, written only when BRINDOVEL_SCREENSHOTS
// names a folder; the tests never read them back. Taking one applies the till's theme to the whole
// test process.

#include "ui/theme.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QWidget>

namespace screenshots {

inline QString folder()
{
    const QString path = qEnvironmentVariable("BRINDOVEL_SCREENSHOTS");
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

inline void save(QWidget& screen, const char* name)
{
    const QString path = folder();
    if (path.isEmpty())
        return;
    // The till's own colours, as the application applies them when it starts.
    theme::apply(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    screen.show();
    QApplication::processEvents();
    screen.grab().save(QDir(path).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
}

// The raw bytes of a print job, for escpos-render.
inline void saveJob(const QByteArray& bytes, const char* name)
{
    const QString path = folder();
    if (path.isEmpty())
        return;
    QFile file(QDir(path).filePath(QString::fromLatin1(name) + QStringLiteral(".bin")));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace screenshots
