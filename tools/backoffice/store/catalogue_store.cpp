/*
 * Maps products and cashiers between records and SQLite rows, scoped by merchant. saveProduct and
 * deleteProduct stamp changed_at from the shared clock. productsChangedSince then compares those
 * stamps with a till's marker so that only changes are sent, deleted rows included. Cashier codes
 * are kept as a salt and a digest, and ensureCashierCode renews them only when the given code no
 * longer matches.
 */
#include "store/catalogue_store.h"

#include "security/credentials.h"

namespace {

// A missing or NULL column falls back to 0, an empty string or an empty optional. deleted is true
// only when the stored value is 1.
ProductRecord productFromRow(const SqlRow& row)
{
    ProductRecord product;
    product.id = row["id"].integer().value_or(0);
    product.merchantId = row["merchant_id"].integer().value_or(0);
    product.nom = row["nom"].text().value_or(QString());
    product.categorie = row["categorie"].text();
    product.prixAchat = row["prix_achat"].number();
    product.prixVente = row["prix_vente"].number().value_or(0);
    product.stockInitial = row["stock_initial"].integer();
    product.seuilAlerte = row["seuil_alerte"].integer();
    product.description = row["description"].text();
    product.image = row["image"].text();
    product.dateAjout = row["date_ajout"].text().value_or(QString());
    product.changedAt = row["changed_at"].text().value_or(QString());
    product.deleted = row["deleted"].integer().value_or(0) == 1;
    return product;
}

CashierRecord cashierFromRow(const SqlRow& row)
{
    CashierRecord cashier;
    cashier.id = row["id"].integer().value_or(0);
    cashier.merchantId = row["merchant_id"].integer().value_or(0);
    cashier.nom = row["nom"].text().value_or(QString());
    cashier.pinSalt = row["pin_salt"].text().value_or(QString());
    cashier.pinHash = row["pin_hash"].text().value_or(QString());
    cashier.actif = row["actif"].integer().value_or(0) == 1;
    return cashier;
}

} // namespace

// A positive id is written as is, so INSERT OR REPLACE overwrites the row with that id. An id of 0
// or less is bound as NULL, and SQLite picks the next rowid. Example: saving a new record when the
// highest id is 1005 stores it as 1006.
ProductRecord CatalogueStore::saveProduct(ProductRecord product)
{
    product.changedAt = clock_.stamp();
    database_.execute(QStringLiteral("INSERT OR REPLACE INTO products (id, merchant_id, nom, categorie, prix_achat, "
                                     "prix_vente, stock_initial, seuil_alerte, description, image, date_ajout, "
                                     "changed_at, deleted) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {product.id > 0 ? SqlValue(product.id) : SqlValue(), product.merchantId, product.nom,
                       product.categorie, product.prixAchat, product.prixVente, product.stockInitial,
                       product.seuilAlerte, product.description, product.image, product.dateAjout, product.changedAt,
                       product.deleted ? 1 : 0});
    // last_insert_rowid is read on the same connection right after the insert, so it names the row
    // just added.
    if (product.id <= 0)
        product.id = database_.queryValue(QStringLiteral("SELECT last_insert_rowid()")).integer().value_or(0);
    return product;
}

bool CatalogueStore::deleteProduct(qint64 merchantId, qint64 productId)
{
    // The deleted = 0 condition makes a second delete change nothing. The row keeps the first
    // deletion's stamp, and the call returns false.
    database_.execute(
        QStringLiteral("UPDATE products SET deleted = 1, changed_at = ? WHERE id = ? AND merchant_id = ? AND deleted = 0"),
        {clock_.stamp(), productId, merchantId});
    return database_.changes() > 0;
}

std::vector<ProductRecord> CatalogueStore::productsChangedSince(qint64 merchantId, const std::optional<QString>& since)
{
    // changed_at is compared as text, so `since` must use the same form as the clock's stamps for
    // the order to hold. Without a marker the whole catalogue is returned.
    const SqlRows rows = since ? database_.query(QStringLiteral("SELECT * FROM products WHERE merchant_id = ? "
                                                                "AND changed_at > ? ORDER BY id"),
                                                 {merchantId, *since})
                               : database_.query(QStringLiteral("SELECT * FROM products WHERE merchant_id = ? "
                                                                "ORDER BY id"),
                                                 {merchantId});
    std::vector<ProductRecord> products;
    products.reserve(rows.size());
    for (const SqlRow& row : rows)
        products.push_back(productFromRow(row));
    return products;
}

std::optional<ProductRecord> CatalogueStore::product(qint64 merchantId, qint64 productId)
{
    const SqlRows rows = database_.query(QStringLiteral("SELECT * FROM products WHERE id = ? AND merchant_id = ?"),
                                         {productId, merchantId});
    if (rows.empty())
        return std::nullopt;
    return productFromRow(rows.front());
}

std::optional<qint64> CatalogueStore::ownerOf(qint64 productId)
{
    // Searches across all merchants, unlike product().
    return database_.queryValue(QStringLiteral("SELECT merchant_id FROM products WHERE id = ?"), {productId}).integer();
}

std::optional<ProductRecord> CatalogueStore::productWithImage(const QString& path)
{
    // When several products share the path, the one with the lowest id is returned.
    const SqlRows rows =
        database_.query(QStringLiteral("SELECT * FROM products WHERE image = ? ORDER BY id LIMIT 1"), {path});
    if (rows.empty())
        return std::nullopt;
    return productFromRow(rows.front());
}

void CatalogueStore::removeProducts(qint64 merchantId)
{
    // Removes the rows outright, with no deletion mark, so tills do not learn of these removals
    // through productsChangedSince.
    database_.execute(QStringLiteral("DELETE FROM products WHERE merchant_id = ?"), {merchantId});
}

QString CatalogueStore::latestChange()
{
    // Gives the newest stamp over every merchant's products, or an empty string when no product
    // has one.
    return database_.queryValue(QStringLiteral("SELECT MAX(changed_at) FROM products")).text().value_or(QString());
}

void CatalogueStore::saveCashier(const CashierRecord& cashier)
{
    // The id alone decides which row is replaced, whatever merchant it belonged to.
    database_.execute(QStringLiteral("INSERT OR REPLACE INTO cashiers (id, merchant_id, nom, pin_salt, pin_hash, actif) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"),
                      {cashier.id, cashier.merchantId, cashier.nom, cashier.pinSalt, cashier.pinHash,
                       cashier.actif ? 1 : 0});
}

std::vector<CashierRecord> CatalogueStore::cashiers(qint64 merchantId)
{
    std::vector<CashierRecord> cashiers;
    for (const SqlRow& row :
         database_.query(QStringLiteral("SELECT * FROM cashiers WHERE merchant_id = ? ORDER BY id"), {merchantId}))
        cashiers.push_back(cashierFromRow(row));
    return cashiers;
}

void CatalogueStore::ensureCashierCode(qint64 cashierId, const QString& code)
{
    const SqlRows rows = database_.query(QStringLiteral("SELECT * FROM cashiers WHERE id = ?"), {cashierId});
    // An unknown cashier id is ignored.
    if (rows.empty())
        return;
    const CashierRecord cashier = cashierFromRow(rows.front());
    // An empty salt means no code was ever set, so a new salt is drawn. When the code already
    // matches, nothing is written, so repeated calls keep the same salt and digest.
    if (!cashier.pinSalt.isEmpty() && credentials::cashierPinHash(code, cashier.pinSalt) == cashier.pinHash)
        return;
    const QString salt = credentials::randomHex(8);
    database_.execute(QStringLiteral("UPDATE cashiers SET pin_salt = ?, pin_hash = ? WHERE id = ?"),
                      {salt, credentials::cashierPinHash(code, salt), cashierId});
}
