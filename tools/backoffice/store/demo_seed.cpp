/*
 * Fills the store with two demo merchants, one in CDF and one in USD, together with their
 * catalogues and cashiers. It can also bring an existing store in line with new options. seed
 * creates both accounts first, then the catalogues, then the cashiers and their codes.
 * applyOptions resets only passwords, cashier codes and the demo merchant's activity mode, plus,
 * when asked, a generated catalogue. The demo merchant's catalogue comes either from the fixed
 * product tables or from a generated list of a chosen size. Product ids are fixed by range: demo
 * from 1, USD from 500 and generated from 1000.
 */
#include "store/demo_seed.h"

#include <QDateTime>

namespace demo_seed {

namespace {

// One row of a fixed catalogue, with prices in the merchant's own currency.
struct DemoProduct {
    const char* nom;
    const char* categorie;      // nullptr: no category
    double prixVente;
    double prixAchat;
    const char* description;    // nullptr: none
    // Tile gives the product a path built from its name and id, and Empty stores an empty string.
    // Missing leaves the image unset. Entries that omit this field get Tile.
    enum class Image { Tile, Missing, Empty } image = Image::Tile;
};

using Image = DemoProduct::Image;

// Names with accents on purpose: the tills and their tickets must carry them.
const DemoProduct demoProducts[] = {
    {"Café noir", "Boissons chaudes", 2000, 800, "Café arabica, tasse de 15 cl"},
    {"Café au lait", "Boissons chaudes", 2500, 1000, nullptr},
    {"Café touba", "Boissons chaudes", 2000, 700, "Café épicé au poivre de Guinée"},
    {"Thé à la menthe", "Boissons chaudes", 1500, 500, nullptr},
    {"Chocolat chaud", "Boissons chaudes", 3000, 1200, nullptr},
    {"Infusion de citronnelle", "Boissons chaudes", 1500, 400, nullptr},
    {"Eau minérale 50 cl", "Boissons fraîches", 1000, 500, nullptr},
    {"Eau minérale 1,5 L", "Boissons fraîches", 2000, 1100, nullptr},
    {"Coca-Cola 33 cl", "Boissons fraîches", 2000, 1200, nullptr},
    {"Fanta orange 33 cl", "Boissons fraîches", 2000, 1200, nullptr},
    {"Sprite 33 cl", "Boissons fraîches", 2000, 1200, nullptr},
    {"Jus de gingembre", "Boissons fraîches", 2500, 900, "Gingembre frais pressé, bouteille de 33 cl"},
    {"Jus de bissap", "Boissons fraîches", 2500, 900, nullptr},
    {"Jus d'ananas frais", "Boissons fraîches", 3500, 1500, nullptr},
    {"Limonade maison", "Boissons fraîches", 2000, 700, nullptr},
    {"Tonic Schweppes", "Boissons fraîches", 2500, 1400, nullptr},
    {"Glaçons", "Boissons fraîches", 500, 100, "Sachet de glaçons", Image::Empty},
    {"Primus 72 cl", "Bières", 3500, 2300, nullptr},
    {"Simba 72 cl", "Bières", 3500, 2300, nullptr},
    {"Skol 65 cl", "Bières", 3000, 2000, nullptr},
    {"Turbo King 72 cl", "Bières", 4000, 2700, nullptr},
    {"Heineken 33 cl", "Bières", 4500, 3000, nullptr},
    {"Castel 65 cl", "Bières", 3500, 2300, nullptr},
    {"Doppel Munich 65 cl", "Bières", 4000, 2600, nullptr},
    {"Nkoyi 65 cl", "Bières", 3500, 2300, nullptr},
    {"Poulet braisé", "Plats", 15000, 8000, "Demi-poulet braisé, piment et oignons"},
    {"Poisson braisé (tilapia)", "Plats", 18000, 10000, nullptr},
    {"Brochettes de chèvre", "Plats", 8000, 4000, nullptr},
    {"Liboké de poisson", "Plats", 16000, 9000, "Poisson cuit en feuilles de bananier"},
    {"Pondu et chikwangue", "Plats", 7000, 3000, nullptr},
    {"Fumbwa au poisson salé", "Plats", 9000, 4500, nullptr},
    {"Riz au poulet", "Plats", 12000, 6000, nullptr},
    {"Frites de plantain", "Plats", 4000, 1500, nullptr},
    {"Saka-saka", "Plats", 6000, 2500, nullptr},
    {"Omelette garnie", "Plats", 5000, 2000, nullptr},
    {"Bœuf aux légumes", "Plats", 14000, 7500, nullptr},
    {"Beignets (mikate) x5", "Snacks", 1000, 300, nullptr},
    {"Samoussas x3", "Snacks", 3000, 1200, nullptr},
    {"Sandwich jambon-fromage", "Snacks", 6000, 3000, nullptr},
    {"Chawarma poulet", "Snacks", 7000, 3500, nullptr},
    {"Hamburger maison", "Snacks", 9000, 4500, nullptr},
    {"Croque-monsieur", "Snacks", 6500, 3000, nullptr},
    {"Arachides grillées", "Snacks", 1000, 400, nullptr},
    {"Chips de banane", "Snacks", 1500, 600, nullptr},
    {"Œufs durs x2", "Snacks", 2000, 800, nullptr},
    {"Crème glacée vanille", "Desserts", 4000, 1800, nullptr},
    {"Salade de fruits", "Desserts", 3500, 1500, nullptr},
    {"Gâteau au chocolat", "Desserts", 4500, 2000, nullptr},
    {"Crêpe au sucre", "Desserts", 2500, 800, nullptr},
    {"Yaourt nature", "Desserts", 2000, 1000, nullptr},
    {"Tarte à l'ananas", "Desserts", 4000, 1700, nullptr},
    {"Pain baguette", "Épicerie", 1500, 900, nullptr},
    {"Sucre 1 kg", "Épicerie", 4500, 3500, nullptr},
    {"Lait en poudre 400 g", "Épicerie", 12000, 9500, nullptr},
    {"Savon de Marseille", "Épicerie", 2500, 1500, nullptr},
    {"Allumettes", "Épicerie", 500, 250, nullptr},
    {"Bougie", "Épicerie", 1000, 500, nullptr},
    {"Piles AA x2", "Épicerie", 3000, 2000, nullptr},
    {"Consigne bouteille", "Épicerie", 500, 0, "Remboursée au retour de la bouteille", Image::Missing},
    {"Sachet plastique", nullptr, 200, 50, nullptr},
};

// Products the merchant removed: they reach tills as deletions.
const DemoProduct deletedDemoProducts[] = {
    {"Vin de palme", "Boissons fraîches", 3000, 1000, nullptr},
    {"Menu du jour (ancien)", "Plats", 10000, 5000, nullptr},
    {"Tangawisi 33 cl", "Boissons fraîches", 2500, 1000, nullptr},
};

// The USD merchant's catalogue, priced in dollars. It is saved with ids from 500, and a generated
// catalogue never replaces it.
const DemoProduct usdProducts[] = {
    {"Riz parfumé 5 kg", "Alimentation", 8.5, 6.25, nullptr},
    {"Huile de palme 1 L", "Alimentation", 2.75, 1.9, nullptr},
    {"Sucre 1 kg", "Alimentation", 1.5, 1.1, nullptr},
    {"Pâtes 500 g", "Alimentation", 1.1, 0.7, nullptr},
    {"Lait concentré", "Crèmerie", 1.25, 0.8, nullptr},
    {"Savon de Marseille", "Entretien", 0.9, 0.55, nullptr},
};

QString addedOn(int index)
{
    const QDateTime first(QDate(2025, 1, 6), QTime(8, 0));
    // Each index adds one day and 37 minutes to the first stamp at 08:00, so dates spread out and
    // the times drift. Example: index 2 lands two days later at 09:14.
    return first.addSecs(static_cast<qint64>(index) * (24 * 3600 + 37 * 60)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

ProductRecord productFrom(const DemoProduct& demo, qint64 id, qint64 merchantId, int index)
{
    ProductRecord product;
    product.id = id;
    product.merchantId = merchantId;
    product.nom = QString::fromUtf8(demo.nom);
    if (demo.categorie)
        product.categorie = QString::fromUtf8(demo.categorie);
    product.prixVente = demo.prixVente;
    product.prixAchat = demo.prixAchat;
    // Gives varied but repeatable figures: stock runs from 10 to 199 and the alert level from 5 to
    // 20. Example: index 3 gives 10 + 51 = 61 and 5 + 9 = 14.
    product.stockInitial = 10 + (index * 17) % 190;
    product.seuilAlerte = 5 + (index * 3) % 16;
    if (demo.description)
        product.description = QString::fromUtf8(demo.description);
    // Example: "Café noir" with id 1 gives uploads/products/cafe-noir-1.png. The id keeps paths
    // distinct when two names slug alike.
    if (demo.image == Image::Tile)
        product.image = QStringLiteral("uploads/products/%1-%2.png").arg(slug(product.nom)).arg(id);
    else if (demo.image == Image::Empty)
        product.image = QString();
    product.dateAjout = addedOn(index);
    return product;
}

void seedDemoCatalogue(CatalogueStore& catalogue)
{
    // Ids and indexes continue from the live products into the deleted ones, so the removed
    // products take the next ids and later dates.
    qint64 id = 1;
    int index = 0;
    for (const DemoProduct& demo : demoProducts)
        catalogue.saveProduct(productFrom(demo, id++, demoMerchantId, index++));
    for (const DemoProduct& demo : deletedDemoProducts) {
        ProductRecord product = productFrom(demo, id++, demoMerchantId, index++);
        // Stored as marked rows, so productsChangedSince hands them to tills as deletions.
        product.deleted = true;
        catalogue.saveProduct(product);
    }
}

void seedGeneratedCatalogue(CatalogueStore& catalogue, int productCount, int imageCount)
{
    // Numbered after every product the seed could have made, so ids never collide with the other merchant.
    const qint64 firstId = 1000;
    for (int i = 0; i < productCount; ++i) {
        ProductRecord product;
        product.id = firstId + i;
        product.merchantId = demoMerchantId;
        // Five-digit padding keeps the names in numeric order when sorted as text. Example: i = 0
        // gives "Produit généré 00001".
        product.nom = QStringLiteral("Produit généré %1").arg(i + 1, 5, 10, QLatin1Char('0'));
        product.categorie = QStringLiteral("Rayon %1").arg(i % 8 + 1);
        // Prices step by 100 from 500 to 20400, and the purchase price is 60% of the sale price.
        // Example: for i = 3, 111 % 200 = 111, so the price is 500 + 11100 = 11600 and the
        // purchase price 6960.
        product.prixVente = 500.0 + (i * 37 % 200) * 100.0;
        product.prixAchat = product.prixVente * 0.6;
        product.stockInitial = 10 + i % 190;
        product.seuilAlerte = 5;
        product.description = QStringLiteral("Article de test n° %1").arg(i + 1);
        // Only the first imageCount products get an image path, padded to six digits. Example: i =
        // 0 gives gen-000001.png.
        if (i < imageCount)
            product.image = QStringLiteral("uploads/products/gen-%1.png").arg(i + 1, 6, 10, QLatin1Char('0'));
        // Dates repeat every 500 products, so large catalogues reuse the same stamps.
        product.dateAjout = addedOn(i % 500);
        catalogue.saveProduct(product);
    }
}

void seedCatalogue(CatalogueStore& catalogue, const SeedOptions& options)
{
    // Clears only the demo merchant's rows first, so a reseed replaces its catalogue instead of
    // adding to it. The USD merchant's products stay.
    catalogue.removeProducts(demoMerchantId);
    if (options.generatedProducts)
        seedGeneratedCatalogue(catalogue, *options.generatedProducts, options.generatedImages);
    else
        seedDemoCatalogue(catalogue);
}

} // namespace

QString slug(const QString& name)
{
    QString folded;
    // NFKD splits an accented letter into its base letter and a mark. Every ASCII letter or digit
    // is kept, and each run of other ASCII characters becomes one hyphen. Non-ASCII characters,
    // such as the marks, are dropped without a hyphen. No hyphen can start the slug, and trailing
    // ones are chopped. Example: "Bœuf aux légumes" gives "buf-aux-legumes", since œ has no ASCII
    // form. A name with no ASCII letters or digits gives an empty slug.
    for (const QChar c : name.normalized(QString::NormalizationForm_KD).toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            folded += c;
        else if (c.unicode() < 128 && !folded.isEmpty() && !folded.endsWith(QLatin1Char('-')))
            folded += QLatin1Char('-');
    }
    while (folded.endsWith(QLatin1Char('-')))
        folded.chop(1);
    return folded;
}

void seed(MerchantAccounts& accounts, CatalogueStore& catalogue, const SeedOptions& options)
{
    // Both merchants are created with the same password from the options.
    MerchantSettings demo;
    demo.id = demoMerchantId;
    demo.email = demoEmail;
    demo.companyName = QStringLiteral("Snack-Bar Le Baobab Doré");
    demo.companyAddress = QStringLiteral("12, avenue du Commerce, Gombe, Kinshasa");
    demo.phone = QStringLiteral("+243 810 000 001");
    demo.logoPath = QStringLiteral("uploads/logos/logo-baobab-dore.png");
    demo.currencyCode = QStringLiteral("CDF");
    demo.usdExchangeRate = 2850.0;
    demo.tvaEnabled = true;
    demo.tvaRate = 16.0;
    // Only the demo merchant's activity mode follows the options. The USD merchant always starts
    // in automatique.
    demo.modeActivite = options.activityMode.value_or(QStringLiteral("automatique"));
    accounts.create(demo, options.demoPassword);

    MerchantSettings usd;
    usd.id = usdMerchantId;
    usd.email = usdEmail;
    usd.companyName = QStringLiteral("Épicerie Étoile");
    usd.companyAddress = QStringLiteral("3, rue du Marché, Lubumbashi");
    usd.phone = QStringLiteral("+243 990 000 002");
    usd.logoPath = QStringLiteral("uploads/logos/logo-epicerie-etoile.png");
    usd.currencyCode = QStringLiteral("USD");
    usd.usdExchangeRate = 2850.0;
    usd.tvaEnabled = false;
    usd.tvaRate = 0.0;
    usd.modeActivite = QStringLiteral("automatique");
    accounts.create(usd, options.demoPassword);

    // The USD catalogue is written after seedCatalogue, which clears only the demo merchant's
    // rows.
    seedCatalogue(catalogue, options);
    qint64 usdProductId = 500;
    int index = 0;
    for (const DemoProduct& product : usdProducts)
        catalogue.saveProduct(productFrom(product, usdProductId++, usdMerchantId, index++));

    // Active cashiers take ids 1, 2 and so on in name order. They start with no salt or digest
    // until a code is set below.
    for (int i = 0; i < demoCashierNames.size(); ++i)
        catalogue.saveCashier({i + 1, demoMerchantId, demoCashierNames[i], QString(), QString(), true});
    // A cashier who left: listed inactive, so tills never offer them.
    catalogue.saveCashier({4, demoMerchantId, QStringLiteral("Patrice"), QString(), QString(), false});
    // Codes pair with cashiers by position. Extra codes are ignored, and cashiers past the last
    // code are left without one.
    for (int i = 0; i < options.cashierCodes.size() && i < demoCashierNames.size(); ++i)
        catalogue.ensureCashierCode(i + 1, options.cashierCodes[i]);
    // The inactive cashier gets a fixed code, so its row also holds a salt and digest.
    catalogue.ensureCashierCode(4, QStringLiteral("0000"));
}

void applyOptions(MerchantAccounts& accounts, CatalogueStore& catalogue, const SeedOptions& options)
{
    // ensurePassword runs for both merchants with the password from the options.
    for (const qint64 merchantId : {demoMerchantId, usdMerchantId})
        accounts.ensurePassword(merchantId, options.demoPassword);
    // ensureCashierCode leaves a matching digest alone, so applying the same codes again writes
    // nothing.
    for (int i = 0; i < options.cashierCodes.size() && i < demoCashierNames.size(); ++i)
        catalogue.ensureCashierCode(i + 1, options.cashierCodes[i]);
    // Without an activity mode in the options the stored mode stays as it is. A demo merchant that
    // cannot be found is skipped.
    if (options.activityMode) {
        if (std::optional<MerchantSettings> demo = accounts.find(demoMerchantId)) {
            demo->modeActivite = *options.activityMode;
            accounts.saveSettings(*demo);
        }
    }
    // The catalogue is rebuilt only when a generated one is asked for. Otherwise the stored
    // catalogue, edits included, is kept.
    if (options.generatedProducts)
        seedCatalogue(catalogue, options);
}

} // namespace demo_seed
