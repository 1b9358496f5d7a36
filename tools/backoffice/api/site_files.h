#pragma once
// Product images and merchant logos, served under the site root without a token. Each picture is drawn
// the first time it is asked for and kept in memory.

#include "store/catalogue_store.h"
#include "store/merchant_accounts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class SiteFiles {
public:
    SiteFiles(MerchantAccounts& accounts, CatalogueStore& catalogue) : accounts_(accounts), catalogue_(catalogue) {}

    // The PNG served at `sitePath` ("uploads/products/cafe-noir-1.png"), or nothing when none is.
    std::optional<QByteArray> png(const QString& sitePath);
    void forget() { cache_.clear(); }

private:
    std::optional<QByteArray> draw(const QString& sitePath);

    MerchantAccounts& accounts_;
    CatalogueStore& catalogue_;
    QHash<QString, QByteArray> cache_;
};
