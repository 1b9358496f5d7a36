#pragma once
// The SQLite access layer every database open goes through (held by the platform registry): one shared connection per file path, set
// up the same way each time (write-ahead log with full synchronisation: each commit is durable and
// about four times cheaper than with a rollback journal; a page cache of 32 MiB).

#include "platform/sqlite_database.h"

#include <QString>

#include <map>
#include <memory>

class SqliteAccess {
public:
    // The open connection to `path`, or a new one. Creates the file when missing.
    std::shared_ptr<SqliteDatabase> open(const QString& path);

    // Opens and closes an in-memory database, so that a missing SQLite library fails at start-up.
    static void loadLibraryNow();

private:
    std::map<QString, std::weak_ptr<SqliteDatabase>> open_;
};
