#include "pos/whole_catalogue_read.h"

#include "database/catalogue_reads.h"
#include "platform/app_error.h"
#include "platform/sqlite_database.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// One read at a time, on a thread of its own: Qt's shared pool stays free for the tile pictures that
// the first screen is decoding meanwhile.
class CatalogueReaderThread : public QThreadPool {
public:
    CatalogueReaderThread() { setMaxThreadCount(1); }
};

QThreadPool* readerThread()
{
    static CatalogueReaderThread pool;
    return &pool;
}

WholeCatalogueRead readOnWorker(const QString& databasePath, qint64 userId)
{
    WholeCatalogueRead result;
    try {
        SqliteDatabase connection(databasePath);
        connection.execute(QStringLiteral("PRAGMA query_only = ON")); // this connection never writes
        auto catalogue = std::make_shared<const ProductCatalogue>(catalogue_reads::wholeForSale(connection, userId));
        // Made here rather than on the window's thread: the chips, and what the first search needs.
        catalogue->categories();
        catalogue->prepareSearch();
        result.catalogue = std::move(catalogue);
    } catch (const std::exception& error) {
        result.error = messageOf(error);
    }
    return result;
}

} // namespace

namespace whole_catalogue {

QFuture<WholeCatalogueRead> read(QString databasePath, qint64 userId)
{
    return QtConcurrent::run(readerThread(), readOnWorker, std::move(databasePath), userId);
}

} // namespace whole_catalogue
