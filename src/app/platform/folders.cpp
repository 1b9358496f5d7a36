/*
 * Reads BRINDOVEL_HOME once, at construction. When it is set, both folders come from FoldersUnder
 * on that root; otherwise they come from Qt's standard writable locations.
 */
#include "platform/folders.h"

#include <QStandardPaths>

StandardFolders::StandardFolders() : home_(qEnvironmentVariable("BRINDOVEL_HOME")) {}

QString StandardFolders::applicationSupport() const
{
    if (!home_.isEmpty())
        return FoldersUnder(home_).applicationSupport();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString StandardFolders::documents() const
{
    if (!home_.isEmpty())
        return FoldersUnder(home_).documents();
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}
