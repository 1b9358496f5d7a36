/*
 * Reads and writes the till's local product catalogue, its cashier list and each merchant's
 * currency and activity settings in the SQLite file. Product reads all go through readProducts,
 * which turns each row into a ProductModel as it arrives and shares category names. Product writes
 * and deletes run in one transaction and collect the local picture paths their rows stop showing,
 * then pass them to removeUnusedPictures once that transaction has returned. Cashier replacement
 * checks the whole JSON list before its delete-and-insert transaction, and the settings saves
 * normalise and check their input before writing.
 */
#include "database/db_helper.h"

#include "database/catalogue_reads.h"

#include "platform/clock.h"
#include "platform/picture_folder.h"
#include "platform/platform.h"


#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// The server image path and the cached local path of one stored product row; an empty optional
// stands for a null column.
struct CurrentImage {
    std::optional<QString> image;
    std::optional<QString> localImage;
};

// The cached image of every listed product that has a row, read in groups of at most 500 ids.
std::map<qint64, CurrentImage> currentImages(SqliteDatabase& db, const std::vector<ProductModel>& products)
{
    std::map<qint64, CurrentImage> current;
    // Groups keep each IN list to a bounded number of bound parameters: with groups of 500, 1,200
    // products give three queries of 500, 500 and 200 ids.
    const size_t groupSize = DBHelper::kProductLookupGroupSize;
    for (size_t start = 0; start < products.size(); start += groupSize) {
        // Clamps the last group: for start 1000 and 1,200 products, end is 1200, not 1500.
        const size_t end = std::min(products.size(), start + groupSize);
        QStringList placeholders;
        SqlParams ids;
        for (size_t i = start; i < end; ++i) {
            placeholders.append(QStringLiteral("?"));
            ids.emplace_back(products[i].id);
        }
        const SqlRows rows = db.query(QStringLiteral("SELECT id, image, local_image FROM produits WHERE id IN (")
                                          + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
                                      ids);
        // A product with no stored row gets no entry, which insertProducts reads as a new product;
        // an id that does not read as an integer is keyed under 0.
        for (const SqlRow& row : rows)
            current[row[QStringLiteral("id")].integer().value_or(0)] =
                {row[QStringLiteral("image")].text(), row[QStringLiteral("local_image")].text()};
    }
    return current;
}

// The order must match the column list of the INSERT in insertProducts; the local image is passed
// apart because insertProducts may keep the stored path instead of the product's own.
SqlParams productRow(const ProductModel& p, const std::optional<QString>& localImage)
{
    return {p.id, p.nom, p.categorie, p.prixAchat, p.prixVente, p.stockInitial, p.seuilAlerte,
            p.description, p.image, localImage, p.dateAjout, p.userId};
}

// Maps a JSON scalar to a bound value: null and discarded become SQL null, booleans, integers,
// floats and strings keep their kind.
SqlValue valueOf(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
        return SqlValue();
    case nlohmann::json::value_t::boolean:
        return SqlValue(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return SqlValue(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        // An unsigned number above the qint64 maximum, such as 2^63, becomes a double and loses
        // exactness rather than wrapping to a negative integer.
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return SqlValue(static_cast<qint64>(number));
        return SqlValue(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_float:
        return SqlValue(value.get<double>());
    case nlohmann::json::value_t::string:
        return SqlValue(QString::fromStdString(value.get_ref<const std::string&>()));
    default:
        // A list or an object is no column value: it is not written back as JSON text.
        return SqlValue();
    }
}

// A missing key and an explicit JSON null both give SQL null.
SqlValue fieldOf(const nlohmann::json& map, const char* key)
{
    const auto it = map.find(key);
    return it == map.end() ? SqlValue() : valueOf(*it);
}

// A missing "actif" key counts as inactive.
bool isActive(const nlohmann::json& map)
{
    const auto it = map.find("actif");
    if (it == map.end())
        return false;
    // Integers only: the digit 1 sent as text, or 1.0, is not "actif".
    return (it->is_number_integer() && it->get<qint64>() == 1) || (it->is_boolean() && it->get<bool>());
}

// A stored row as a product: each column's storage class is what the product's conversions read.
ProductModel productOf(const SqlRow& row)
{
    // Each key the product asks for is answered by trying integer, then real, then text, so a
    // value that reads as an integer is never handed over as text; only a null value is Missing,
    // any other unread kind is Other.
    return ProductModel::fromValues([&row](const char* key) {
        const SqlValue& value = row[QLatin1StringView(key)];
        using Kind = ProductModel::SourceValue::Kind;
        if (const auto integer = value.integer())
            return ProductModel::SourceValue{Kind::Integer, *integer, 0, {}};
        if (const auto real = value.real())
            return ProductModel::SourceValue{Kind::Real, 0, *real, {}};
        if (auto text = value.text())
            return ProductModel::SourceValue{Kind::Text, 0, 0, std::move(*text)};
        return ProductModel::SourceValue{value.isNull() ? Kind::Missing : Kind::Other, 0, 0, {}};
    });
}

// The merchant's products, newest first, with the listed columns (fixed by the callers); the others
// read as missing. Products added at the same moment come in id order (the order a full scan gives
// them), so that the first rows of a limited read are exactly the start of the whole read.
std::vector<ProductModel> readProducts(SqliteDatabase& db, const QString& columns, qint64 userId,
                                       std::optional<int> limit = std::nullopt)
{
    // Each row becomes a product as it is read: the whole result is never held a second time as rows.
    std::vector<ProductModel> products;
    // With a limit, a negative one reserves nothing; without one, a COUNT of the merchant's rows
    // sizes the vector so the pushes below need no reallocation.
    if (limit)
        products.reserve(static_cast<size_t>(std::max(*limit, 0)));
    else
        products.reserve(static_cast<size_t>(
            db.queryValue(QStringLiteral("SELECT COUNT(*) FROM produits WHERE user_id = ?"), {userId}).integer().value_or(0)));
    // The columns text is spliced into the statement, so it must come from the code, as "*" or
    // kColumnsForSale do, never from input.
    QString sql = QStringLiteral("SELECT %1 FROM produits WHERE user_id = ? ORDER BY date_ajout DESC, id").arg(columns);
    SqlParams params{userId};
    if (limit) {
        // The limit is a bound parameter; SQLite reads a negative LIMIT as no bound, so a limit of
        // -1 reads the whole catalogue.
        sql += QStringLiteral(" LIMIT ?");
        params.emplace_back(static_cast<qint64>(*limit));
    }
    // A catalogue has a few categories shared by thousands of products: they share one copy of each
    // name (QString's implicit sharing) rather than each keeping its own.
    QSet<QString> categories;
    db.forEachRow(sql, params, [&](SqlRow&& row) {
        ProductModel product = productOf(row);
        if (product.categorie)
            product.categorie = *categories.insert(*product.categorie);
        products.push_back(std::move(product));
    });
    return products;
}

// Columns a sale needs; purchase price, alert threshold, description and date added are not read
// and come back as missing.
const QString kColumnsForSale = QStringLiteral("id, nom, categorie, prix_vente, stock_initial, image, local_image, user_id");

QString updateTimeOr(const std::optional<QString>& updatedAt)
{
    // A caller's timestamp is stored as given; without one, the current local time is written as
    // ISO text.
    return updatedAt ? *updatedAt : localIsoText(platform::clock().now());
}

} // namespace

std::vector<ProductModel> DBHelper::getProducts(qint64 userId)
{
    // Every column, so each field of the product is filled.
    return readProducts(database(), QStringLiteral("*"), userId);
}

std::vector<ProductModel> DBHelper::getProductsForSale(qint64 userId)
{
    return catalogue_reads::wholeForSale(database(), userId);
}

std::vector<ProductModel> catalogue_reads::firstForSale(SqliteDatabase& db, qint64 userId, int count)
{
    return readProducts(db, kColumnsForSale, userId, count);
}

std::vector<ProductModel> catalogue_reads::wholeForSale(SqliteDatabase& db, qint64 userId)
{
    return readProducts(db, kColumnsForSale, userId);
}

// Upserts the given products by id and keeps or drops each one's cached picture according to
// whether its server image changed.
void DBHelper::insertProducts(const std::vector<ProductModel>& products)
{
    // Returns before database() is called, so an empty list neither opens a file nor starts a
    // transaction.
    if (products.empty())
        return;
    SqliteDatabase& db = database();
    QStringList filesToDelete;

    inTransaction(db, [&] {
        // Read inside the transaction, so the comparison below sees the same rows the inserts then
        // replace.
        const std::map<qint64, CurrentImage> current = currentImages(db, products);
        const auto insert = db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO produits (id, nom, categorie, prix_achat, prix_vente, stock_initial, seuil_alerte, "
            "description, image, local_image, date_ajout, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const ProductModel& product : products) {
            std::optional<QString> localImage = product.localImage;
            const auto row = current.find(product.id);
            if (row != current.end()) {
                // Same server image: the stored local path is kept, and the product's own is used
                // only when none is stored. Changed image: the product's local path is written and
                // the old file becomes a deletion candidate, e.g. image a.jpg changing to b.jpg
                // queues the cached copy of a.jpg.
                if (row->second.image == product.image) {
                    if (row->second.localImage)
                        localImage = row->second.localImage;
                } else if (row->second.localImage) {
                    filesToDelete.append(*row->second.localImage);
                }
            }
            insert->bind(productRow(product, localImage));
            insert->execute();
        }
    });
    // Runs only once inTransaction has returned, with every path whose row no longer shows it.
    removeUnusedPictures(filesToDelete);
}

// A single delete takes the batch path with a one-id list.
void DBHelper::deleteProductLocal(qint64 productId) { deleteProductsLocal({productId}); }

void DBHelper::deleteProductsLocal(const std::vector<qint64>& productIds)
{
    if (productIds.empty())
        return;
    SqliteDatabase& db = database();
    QStringList filesToDelete;
    inTransaction(db, [&] {
        // The local path is read before the row goes, since it cannot be found afterwards; an id
        // with no row collects nothing and its DELETE removes nothing, and a repeated id finds no
        // row the second time.
        const auto read = db.prepare(QStringLiteral("SELECT local_image FROM produits WHERE id = ?"));
        const auto remove = db.prepare(QStringLiteral("DELETE FROM produits WHERE id = ?"));
        for (const qint64 id : productIds) {
            read->bind({id});
            const SqlRows rows = read->query();
            if (!rows.empty()) {
                if (const std::optional<QString> localImage = rows.front()[QStringLiteral("local_image")].text())
                    filesToDelete.append(*localImage);
            }
            remove->bind({id});
            remove->execute();
        }
    });
    removeUnusedPictures(filesToDelete);
}

void DBHelper::removeUnusedPictures(const QStringList& paths)
{
    // Only once the rows are committed: a rolled-back change must still find its files. Two server
    // paths with the same file name share one local file, which another row may still show. Files
    // outside the till's picture folder (paths recorded by earlier installations) are left alone.
    SqliteDatabase& db = database();
    // Gathers the paths some remaining row still shows; those files are kept.
    QSet<QString> stillShown;
    const qsizetype groupSize = kProductLookupGroupSize;
    // Same grouping as currentImages, to bound the IN list's parameters.
    for (qsizetype start = 0; start < paths.size(); start += groupSize) {
        const QStringList group = paths.mid(start, groupSize);
        QStringList placeholders;
        SqlParams values;
        for (const QString& path : group) {
            placeholders.append(QStringLiteral("?"));
            values.emplace_back(path);
        }
        const SqlRows rows = db.query(QStringLiteral("SELECT DISTINCT local_image FROM produits WHERE local_image IN (")
                                          + placeholders.join(QLatin1Char(',')) + QLatin1Char(')'),
                                      values);
        for (const SqlRow& row : rows)
            stillShown.insert(row[QStringLiteral("local_image")].text().value_or(QString()));
    }
    // A path collected twice, from two deleted rows sharing one file, is handed to removeCached
    // twice.
    for (const QString& path : paths) {
        if (!stillShown.contains(path))
            picture_folder::removeCached(path);
    }
}

// Replaces all of a merchant's cashiers with the received list.
void DBHelper::replaceCaissiers(qint64 userId, const nlohmann::json& caissiers)
{
    // The whole list is checked before the transaction, so one malformed entry leaves the stored
    // cashiers untouched.
    if (!caissiers.is_array())
        throw AppError(QStringLiteral("Liste des caissiers dans un format invalide."));
    for (const nlohmann::json& caissier : caissiers) {
        if (!caissier.is_object())
            throw AppError(QStringLiteral("Caissier reçu dans un format invalide."));
    }
    SqliteDatabase& db = database();
    inTransaction(db, [&] {
        // Cashiers missing from the new list disappear, since every row of this merchant is
        // deleted before the list is written.
        db.execute(QStringLiteral("DELETE FROM caissiers WHERE user_id = ?"), {userId});
        const auto insert = db.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO caissiers (id, user_id, nom, pin_salt, pin_hash, actif) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const nlohmann::json& caissier : caissiers) {
            // A missing field is written as null; the active flag is stored as 1 or 0.
            insert->bind({fieldOf(caissier, "id"), userId, fieldOf(caissier, "nom"), fieldOf(caissier, "pin_salt"),
                          fieldOf(caissier, "pin_hash"), isActive(caissier) ? 1 : 0});
            insert->execute();
        }
    });
}

SqlRows DBHelper::getActiveCaissiers(qint64 userId)
{
    // Only active cashiers, in name order.
    return database().query(QStringLiteral("SELECT * FROM caissiers WHERE user_id = ? AND actif = 1 ORDER BY nom ASC"),
                            {userId});
}

std::optional<SqlRow> DBHelper::getCaissierByNom(qint64 userId, const QString& nom)
{
    SqlRows rows = database().query(
        QStringLiteral("SELECT * FROM caissiers WHERE user_id = ? AND nom = ? AND actif = 1 LIMIT 1"), {userId, nom});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

bool DBHelper::hasCaissiers(qint64 userId)
{
    return !database().query(QStringLiteral("SELECT id FROM caissiers WHERE user_id = ? AND actif = 1 LIMIT 1"), {userId}).empty();
}

void DBHelper::saveCurrencySettings(const QString& currencyCode, const std::optional<QString>& updatedAt,
                                    qint64 userId, double usdExchangeRate)
{
    // Normalised before checking, so " usd " is stored as "USD"; the error quotes the raw input.
    const QString code = currencyCode.trimmed().toUpper();
    if (code != QLatin1String("CDF") && code != QLatin1String("USD"))
        throw InvalidArgument(QStringLiteral("Devise non prise en charge : ") + currencyCode);
    // isfinite is needed because NaN <= 0 is false, so a NaN rate would otherwise pass; infinities
    // are rejected too.
    if (!std::isfinite(usdExchangeRate) || usdExchangeRate <= 0)
        throw InvalidArgument(QStringLiteral("Le taux de change doit être positif."));
    database().execute(QStringLiteral("INSERT OR REPLACE INTO parametres_devise (user_id, currency_code, "
                                      "usd_exchange_rate, updated_at) VALUES (?, ?, ?, ?)"),
                       {userId, code, usdExchangeRate, updateTimeOr(updatedAt)});
}

std::optional<SqlRow> DBHelper::getCurrencySettings(qint64 userId)
{
    SqlRows rows = database().query(QStringLiteral("SELECT * FROM parametres_devise WHERE user_id = ? LIMIT 1"), {userId});
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Returns the stored mode text as read; saveActivitySettings stores it lowercased.
std::optional<QString> DBHelper::getActivityMode(qint64 userId)
{
    return database()
        .queryValue(QStringLiteral("SELECT mode_activite FROM parametres_activite WHERE user_id = ? LIMIT 1"), {userId})
        .text();
}

void DBHelper::saveActivitySettings(const QString& mode, const std::optional<QString>& updatedAt, qint64 userId)
{
    // Normalised before checking, so " Manuel " is stored as "manuel".
    const QString normalised = mode.trimmed().toLower();
    if (normalised != QLatin1String("automatique") && normalised != QLatin1String("manuel"))
        throw InvalidArgument(QStringLiteral("Mode d’activité non pris en charge : ") + mode);
    database().execute(QStringLiteral("INSERT OR REPLACE INTO parametres_activite (user_id, mode_activite, updated_at) "
                                      "VALUES (?, ?, ?)"),
                       {userId, normalised, updateTimeOr(updatedAt)});
}
