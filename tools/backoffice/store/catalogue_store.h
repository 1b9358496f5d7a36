#pragma once
// Each merchant's catalogue and cashier list. A deleted product stays as a marked row, so that a till
// asking for the changes since its marker learns about the deletion.

#include "platform/sqlite_database.h"
#include "store/server_clock.h"

#include <QString>

#include <optional>
#include <vector>

struct ProductRecord {
    qint64 id = 0;                      // 0: a new product, numbered when stored
    qint64 merchantId = 0;
    QString nom;
    std::optional<QString> categorie;
    std::optional<double> prixAchat;
    double prixVente = 0;
    std::optional<qint64> stockInitial;
    std::optional<qint64> seuilAlerte;
    std::optional<QString> description;
    std::optional<QString> image;       // site-relative path, e.g. "uploads/products/cafe-noir-1.png"
    QString dateAjout;
    QString changedAt;
    bool deleted = false;
};

struct CashierRecord {
    qint64 id = 0;
    qint64 merchantId = 0;
    QString nom;
    QString pinSalt;
    QString pinHash;
    bool actif = true;
};

class CatalogueStore {
public:
    CatalogueStore(SqliteDatabase& database, ServerClock& clock) : database_(database), clock_(clock) {}

    // Inserts or replaces the product and stamps the change; returns it as stored (with its id).
    ProductRecord saveProduct(ProductRecord product);
    // Marks the merchant's product deleted; false when there is no such live product.
    bool deleteProduct(qint64 merchantId, qint64 productId);
    // Every product changed after `since` (all of them without it), deleted ones included, by id.
    std::vector<ProductRecord> productsChangedSince(qint64 merchantId, const std::optional<QString>& since);
    std::optional<ProductRecord> product(qint64 merchantId, qint64 productId);
    // The merchant a product id belongs to, if the id is in use.
    std::optional<qint64> ownerOf(qint64 productId);
    // The product whose image is served at `path`.
    std::optional<ProductRecord> productWithImage(const QString& path);
    void removeProducts(qint64 merchantId);
    QString latestChange();

    void saveCashier(const CashierRecord& cashier);
    std::vector<CashierRecord> cashiers(qint64 merchantId);
    // Keeps the cashier's digest when `code` already matches it; otherwise salts and digests it anew.
    void ensureCashierCode(qint64 cashierId, const QString& code);

private:
    SqliteDatabase& database_;
    ServerClock& clock_;
};
