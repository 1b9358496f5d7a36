/*
 * Places the picture folder under the documents folder and checks a path against it before any
 * delete.
 */
#include "platform/picture_folder.h"

#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace picture_folder {

QString path() { return platform::folders().documents() + QStringLiteral("/Brindovel/images"); }

bool contains(const QString& filePath)
{
    // A canonical path is empty when the path does not exist, so a folder not yet created contains
    // nothing.
    const QString folder = QDir(path()).canonicalPath();
    const QFileInfo file(filePath);
    const QString resolved = file.canonicalFilePath();
    // The added "/" keeps a sibling such as "images-old" from matching the prefix.
    return !folder.isEmpty() && !resolved.isEmpty() && file.isFile()
        && resolved.startsWith(folder + QLatin1Char('/'));
}

bool removeCached(const QString& filePath)
{
    return contains(filePath) && QFile::remove(filePath);
}

} // namespace picture_folder
