#pragma once
// The demo data: the merchant "Snack-Bar Le Baobab Doré" (CDF, VAT 16 %) with about sixty products and
// three cashiers, and a second, small merchant in US dollars without VAT nor cashiers. The benchmark
// generator replaces the demo catalogue with N numbered products, M of them with an image.

#include "store/catalogue_store.h"
#include "store/merchant_accounts.h"

#include <QString>
#include <QStringList>

#include <optional>

struct SeedOptions {
    QString demoPassword = QStringLiteral("demo1234");
    QStringList cashierCodes = {QStringLiteral("1234"), QStringLiteral("5678"), QStringLiteral("2468")};
    std::optional<QString> activityMode;        // applied at every start when given
    std::optional<int> generatedProducts;       // replaces the demo catalogue at every start when given
    int generatedImages = 0;
};

namespace demo_seed {

inline constexpr qint64 demoMerchantId = 1;
inline constexpr qint64 usdMerchantId = 2;
inline const QString demoEmail = QStringLiteral("demo@brindovel.test");
inline const QString usdEmail = QStringLiteral("etoile@brindovel.test");
inline const QStringList demoCashierNames = {QStringLiteral("Awa"), QStringLiteral("Jean-Baptiste"),
                                             QStringLiteral("Mireille")};

// Fills an empty database: both merchants, their catalogues and the demo cashiers.
void seed(MerchantAccounts& accounts, CatalogueStore& catalogue, const SeedOptions& options);
// Run at every start on a database seeded earlier: the passwords, cashier codes, activity mode and
// generated catalogue follow the options given this time.
void applyOptions(MerchantAccounts& accounts, CatalogueStore& catalogue, const SeedOptions& options);

// "cafe-noir" for "Café noir": the file-name part of image paths.
QString slug(const QString& name);

} // namespace demo_seed
