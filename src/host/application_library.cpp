/*
 * Builds the library path beside the executable and loads it in three checked steps: the file is
 * present, the library loads, the entry point resolves. The first step that fails leaves its
 * message in error_.
 */
#include "application_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ApplicationLibrary::expectedPath()
{
#if defined(_WIN32)
    const QString fileName = QStringLiteral("app.dll");
#else
    const QString fileName = QStringLiteral("libapp.so");
#endif
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + fileName);
}

bool ApplicationLibrary::load()
{
    const QString path = expectedPath();
    // Testing for the file first gives a message that names the path, instead of the loader's own
    // text.
    if (!QFileInfo::exists(path)) {
        error_ = QStringLiteral("application library not found: %1").arg(path);
        return false;
    }
    library_.setFileName(path);
    if (!library_.load()) {
        error_ = QStringLiteral("application library not loaded: %1").arg(library_.errorString());
        return false;
    }
    entry_ = reinterpret_cast<BrindovelEntry>(library_.resolve(kBrindovelEntryPoint));
    if (!entry_) {
        error_ = QStringLiteral("entry point %1 missing in %2").arg(QLatin1String(kBrindovelEntryPoint), path);
        return false;
    }
    return true;
}
