#pragma once
// The till's reads of the products it sells from (id, name, category, sale price, stock, pictures and
// merchant), newest first and the same date in id order, on a connection the caller names: the
// store's own, or a worker thread's own connection beside it. DBHelper::getProductsForSale is the
// whole read on the store's connection.

#include "models/product_model.h"

#include <vector>

class SqliteDatabase;

namespace catalogue_reads {

// The first `count` products of the whole read, in its order: what a screen of tiles shows while the
// rest is read.
std::vector<ProductModel> firstForSale(SqliteDatabase& db, qint64 userId, int count);
// Every product of the merchant. It touches nothing of the store object, so it may run on a worker
// with a connection of its own.
std::vector<ProductModel> wholeForSale(SqliteDatabase& db, qint64 userId);

} // namespace catalogue_reads
