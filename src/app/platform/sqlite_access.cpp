#include "platform/sqlite_access.h"

#include <QFileInfo>

namespace {

// An activity's figures and report look up the lines of its 5,000 sales one sale at a time, in an
// index keyed by random sale ids: about 5,000 pages (22 MiB) spread over the whole file. SQLite's default
// cache (2 MiB) cannot hold them, so every look-up went back to the system for its page. The cache only
// grows as far as the pages actually read, and filling it the first time costs more than reading through
// the small one (fresh memory): 32 MiB holds a closure's pages without letting a scan of every sale
// (the history) grow it much further.
constexpr int kPageCacheKiB = 32 * 1024;

} // namespace

std::shared_ptr<SqliteDatabase> SqliteAccess::open(const QString& path)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (auto existing = open_[key].lock())
        return existing;

    auto database = std::make_shared<SqliteDatabase>(key);
    database->query(QStringLiteral("PRAGMA journal_mode = WAL"));
    database->execute(QStringLiteral("PRAGMA synchronous = FULL"));
    database->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kPageCacheKiB));
    open_[key] = database;
    return database;
}

void SqliteAccess::loadLibraryNow()
{
    SqliteDatabase probe(QStringLiteral(":memory:"));
}
