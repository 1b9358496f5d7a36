#pragma once
// The whole catalogue read away from the window's thread, for a till that shows its first screen of
// tiles before the rest of a large catalogue is read. A worker opens a read-only connection of its own
// to the merchant's file (the store's connection stays on the window's thread; the write-ahead log lets
// both read at once), reads the products the till sells from and makes the category chips there, so
// that the screen only swaps a finished, unchanging catalogue in. Nothing on the worker touches the
// store object, the preferences or a widget.

#include "pos/product_catalogue.h"

#include <QFuture>
#include <QString>

#include <memory>

struct WholeCatalogueRead {
    std::shared_ptr<const ProductCatalogue> catalogue; // null when the read failed
    QString error;                                     // SQLite's message when it failed
};

namespace whole_catalogue {

// Reads `userId`'s products from the file at `databasePath` on a thread of its own; a failure is
// reported in the result, never thrown.
QFuture<WholeCatalogueRead> read(QString databasePath, qint64 userId);

} // namespace whole_catalogue
