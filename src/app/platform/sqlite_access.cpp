#include "platform/sqlite_access.h"

#include <QFileInfo>

std::shared_ptr<SqliteDatabase> SqliteAccess::open(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (auto existing = open_[key].lock())
        return existing;

    auto database = std::make_shared<SqliteDatabase>(key);
    database->query(QStringLiteral("PRAGMA journal_mode = WAL"));
    database->execute(QStringLiteral("PRAGMA synchronous = FULL"));
    open_[key] = database;
    return database;
}

void SqliteAccess::loadLibraryNow()
{
    SqliteDatabase probe(QStringLiteral(":memory:"));
}
