// The catalogue, cashier-list and settings store: upserts with cached-image bookkeeping, deletions,
// the cashier list replacement, and the validated settings.

#include "database/db_helper.h"
#include "platform/picture_folder.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// One per test: it opens user 1's database through the DBHelper singleton and makes sure the
// picture folder exists before any file is cached.
struct Store {
    Store()
    {
        DBHelper::instance().initForUser(1);
        QDir().mkpath(picture_folder::path());
    }
    SqliteDatabase& db() { return DBHelper::instance().database(); }
    // A picture the till cached.
    QString cachedFile(const QString& name) { return fileAt(picture_folder::path() + "/" + name); }
    // Writes a three-byte file at the path and returns the path. A failed open marks the test
    // failed but still returns the path.
    static QString fileAt(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
        return path;
    }
    // Reads the row's local_image, with std::nullopt where the column is NULL.
    std::optional<QString> storedLocalImage(qint64 id)
    {
        return db().queryValue("SELECT local_image FROM produits WHERE id = ?", {id}).text();
    }

    // Test platform whose root holds the documents folder and whose clock gives the expected
    // updated_at of the currency test.
    TestPlatform platform;
};

// A minimal product of merchant 1 priced 1000. Tests override only what they check.
ProductModel product(qint64 id, std::optional<QString> image, std::optional<QString> localImage = std::nullopt)
{
    ProductModel p;
    p.id = id;
    p.nom = QStringLiteral("Produit %1").arg(id);
    p.prixVente = 1000;
    p.image = std::move(image);
    p.localImage = std::move(localImage);
    // The day is id % 28 + 1, zero-padded: id 2 gives day 03 and id 28 wraps to day 01. So for
    // small ids a higher id is the newer product.
    p.dateAjout = QStringLiteral("2025-01-%1").arg(id % 28 + 1, 2, 10, QLatin1Char('0'));
    p.userId = 1;
    return p;
}

} // namespace

// For each product the upsert picks which local path to store, and after commit it deletes only
// files that no written row still references.
TEST(CatalogueStoreTest, UpsertKeepsOrReplacesCachedImagesAndDeletesReplacedFilesAfterTheCommit)
{
    Store store;
    const QString kept = store.cachedFile("kept.png");
    const QString replaced = store.cachedFile("old.png");
    const QString shared = store.cachedFile("shared.png");
    store.db().execute("INSERT INTO produits (id, nom, image, local_image, user_id) VALUES "
                       "(1, 'a', 'p/kept.png', ?, 1), (2, 'b', 'p/old.png', ?, 1), (3, 'c', 'x/shared.png', ?, 1)",
                       {kept, replaced, shared});

    // Product 1 sends the same image without a local path, so the stored path is kept. Product 2
    // changes image, so its new path replaces old.png.
    DBHelper::instance().insertProducts({
        product(1, "p/kept.png"),                                  // same image, no local path sent
        product(2, "p/new.png", picture_folder::path() + "/new.png"),
        // Another server folder, same file name: the download found the file already cached.
        product(3, "y/shared.png", shared),
        product(4, std::nullopt, std::nullopt),                    // new, no image
    });

    EXPECT_EQ(store.storedLocalImage(1), kept);
    EXPECT_EQ(store.storedLocalImage(2), picture_folder::path() + "/new.png");
    EXPECT_EQ(store.storedLocalImage(3), shared);
    EXPECT_EQ(store.storedLocalImage(4), std::nullopt);
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_FALSE(QFile::exists(replaced)) << "the replaced picture is deleted";
    EXPECT_TRUE(QFile::exists(shared)) << "a file a written row still uses is kept";
    // Three rows updated and one inserted, so four rows, not seven.
    EXPECT_EQ(store.db().queryValue("SELECT COUNT(*) FROM produits").integer(), 4);
}

// The trigger fails the third row of the batch, so the first two must be rolled back too. The file
// product 1 would have dropped must survive.
TEST(CatalogueStoreTest, AFailedUpsertWritesNothingAndDeletesNoFile)
{
    Store store;
    const QString old = store.cachedFile("old.png");
    store.db().execute("INSERT INTO produits (id, nom, image, local_image, user_id) VALUES (1, 'a', 'p/old.png', ?, 1)",
                       {old});
    store.db().execute("CREATE TRIGGER refuse_99 BEFORE INSERT ON produits WHEN NEW.id = 99 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // Product 1 would have replaced its image here, which would have scheduled old.png for
    // deletion had the batch committed.
    EXPECT_THROW(DBHelper::instance().insertProducts({product(1, "p/new.png"), product(2, std::nullopt), product(99, std::nullopt)}),
                 SqliteError);
    EXPECT_EQ(store.db().queryValue("SELECT COUNT(*) FROM produits").integer(), 1);
    EXPECT_EQ(store.storedLocalImage(1), old);
    EXPECT_TRUE(QFile::exists(old));
}

// Stored rows are looked up by id in chunks: 1201 ids give lookups of 500, 500 and 201.
TEST(CatalogueStoreTest, CurrentRowsAreReadInGroupsOfAtMost500Ids)
{
    Store store;
    std::vector<ProductModel> products;
    for (qint64 id = 1; id <= 1201; ++id)
        products.push_back(product(id, QStringLiteral("p/%1.png").arg(id), QStringLiteral("/cache/%1.png").arg(id)));
    DBHelper::instance().insertProducts(products);

    // The same products again without local paths: every stored path must be found, in three lookups.
    for (ProductModel& p : products)
        p.localImage.reset();
    // The observer sees each SQL text. Only id lookups are kept, and each is sized by its number
    // of ? placeholders.
    std::vector<int> groupSizes;
    store.db().setStatementObserver([&](const QString& sql) {
        if (sql.contains("WHERE id IN ("))
            groupSizes.push_back(static_cast<int>(sql.count(QLatin1Char('?'))));
    });
    DBHelper::instance().insertProducts(products);
    // Cleared before groupSizes goes out of scope, since the observer holds it by reference.
    store.db().setStatementObserver({});

    EXPECT_EQ(groupSizes, (std::vector<int>{500, 500, 201}));
    // Every row kept its /cache/<id>.png path, so all three chunks were read and matched back to
    // their ids.
    EXPECT_EQ(store.db().queryValue("SELECT COUNT(*) FROM produits WHERE local_image = '/cache/' || id || '.png'").integer(),
              1201);
}

// Product 3 belongs to merchant 2 and is left out. Product 2 has the later dateAjout, so it comes
// first.
TEST(CatalogueStoreTest, GetProductsListsTheMerchantsNewestFirst)
{
    Store store;
    ProductModel other = product(3, std::nullopt);
    other.userId = 2;
    DBHelper::instance().insertProducts({product(1, std::nullopt), product(2, std::nullopt), other});
    const std::vector<ProductModel> products = DBHelper::instance().getProducts(1);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, 2);
    EXPECT_EQ(products[1].id, 1);
    // The row read back equals the model that was written, field for field.
    EXPECT_EQ(products[0], product(2, std::nullopt));
}

// The sale reading returns the same products in the same order as getProducts, minus purchase
// price, alert threshold, description and date.
TEST(CatalogueStoreTest, TheTillsReadingHasEverythingItSellsFromInTheSameOrder)
{
    Store store;
    std::vector<ProductModel> stored;
    for (qint64 id = 1; id <= 4; ++id) {
        ProductModel p = product(id, QStringLiteral("uploads/%1.png").arg(id), store.cachedFile(QStringLiteral("%1.png").arg(id)));
        // Odd ids get a category and even ids get none, so both cases go through the reading.
        p.categorie = id % 2 ? std::optional<QString>(QStringLiteral("Bières")) : std::nullopt;
        p.prixAchat = 400;
        p.stockInitial = id - 1;
        p.seuilAlerte = 2;
        p.description = QStringLiteral("Bouteille %1").arg(id);
        stored.push_back(p);
    }
    DBHelper::instance().insertProducts(stored);

    std::vector<ProductModel> expected = DBHelper::instance().getProducts(1);
    ASSERT_EQ(expected.size(), 4u);
    for (ProductModel& p : expected) {
        p.prixAchat.reset();
        p.seuilAlerte.reset();
        p.description.reset();
        p.dateAjout.reset();
    }
    // Equality with the cleared copies shows that those four fields are left empty in the sale
    // reading.
    EXPECT_EQ(DBHelper::instance().getProductsForSale(1), expected);
    EXPECT_TRUE(DBHelper::instance().getProductsForSale(2).empty());
}

TEST(CatalogueStoreTest, DeletingProductsDeletesTheirCachedImagesOnceCommitted)
{
    Store store;
    const QString gone = store.cachedFile("gone.png");
    const QString shared = store.cachedFile("shared.png");
    // Products 3 and 4 share one cached file under different server paths.
    DBHelper::instance().insertProducts({product(1, "p/gone.png", gone), product(2, std::nullopt),
                                         product(3, "a/shared.png", shared), product(4, "b/shared.png", shared)});
    // The ids are deleted in one go, and an id with no row is skipped without an error.
    DBHelper::instance().deleteProductsLocal({1, 3, 42}); // 42 is unknown: nothing happens
    EXPECT_FALSE(QFile::exists(gone));
    // shared.png survives because product 4 still references it after the commit.
    EXPECT_TRUE(QFile::exists(shared)) << "product 4 still shows it";
    EXPECT_EQ(store.db().queryValue("SELECT group_concat(id) FROM (SELECT id FROM produits ORDER BY id)").text(), "2,4");

    // A deletion that fails half-way keeps every row and every file.
    store.db().execute("CREATE TRIGGER keep_2 BEFORE DELETE ON produits WHEN OLD.id = 2 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Row 4 precedes the refused row 2 in the list, so its deletion must be rolled back. Its file
    // stays because no commit happened.
    EXPECT_THROW(DBHelper::instance().deleteProductsLocal({4, 2}), SqliteError);
    EXPECT_TRUE(QFile::exists(shared));
    EXPECT_EQ(store.db().queryValue("SELECT group_concat(id) FROM (SELECT id FROM produits ORDER BY id)").text(), "2,4");
}

// Rows may name files the till does not own: a path recorded by an earlier installation, which cached
// pictures straight in the documents folder next to the user's own files, or a crafted one.
TEST(CatalogueStoreTest, OnlyFilesInsideThePictureFolderAreEverDeleted)
{
    // Three recorded paths fall outside the picture folder: a plain file in documents, a path that
    // climbs out with .., and a link inside the folder that points to a documents file.
    Store store;
    const QString documents = store.platform.root() + "/documents";
    const QString usersLogo = Store::fileAt(documents + "/logo.png");
    const QString usersPhoto = Store::fileAt(documents + "/photo.png");
    const QString escaping = picture_folder::path() + "/../../photo.png";
    const QString link = picture_folder::path() + "/link.png";
    ASSERT_TRUE(QFile::link(usersPhoto, link));
    store.db().execute("INSERT INTO produits (id, nom, image, local_image, user_id) VALUES "
                       "(1, 'a', 'p/logo.png', ?, 1), (2, 'b', 'p/photo.png', ?, 1), (3, 'c', 'p/link.png', ?, 1)",
                       {usersLogo, escaping, link});

    // Product 1 changes image without a local path, so its outside file would count as replaced.
    DBHelper::instance().insertProducts({product(1, "p/nouveau-logo.png")});
    DBHelper::instance().deleteProductsLocal({2, 3});
    EXPECT_TRUE(QFile::exists(usersLogo));
    EXPECT_TRUE(QFile::exists(usersPhoto));
    // The row drops the old path even though the file is not deleted.
    EXPECT_EQ(store.storedLocalImage(1), std::nullopt) << "the old path is no longer recorded";
}

// The store turns its rows into products; integers, reals, texts and nulls come back as they went in.
TEST(CatalogueStoreTest, ReadsAStoredRowBackAsTheSameProduct)
{
    Store store;
    // Positional insert across every column of produits, with NULL in the unset ones.
    store.db().execute("INSERT INTO produits VALUES (3, 'Bière', NULL, 900, 1500.5, NULL, 4, NULL, 'i.png', '/d/i.png', "
                       "'2025-01-01', 1)");
    const std::vector<ProductModel> products = DBHelper::instance().getProducts(1);
    ASSERT_EQ(products.size(), 1u);
    // Fields left out of the map stand for the NULL columns. The integer 900 must compare equal to
    // the real 900.0.
    const ProductModel expected = ProductModel::fromMap(json{
        {"id", 3}, {"nom", "Bière"}, {"prix_achat", 900.0}, {"prix_vente", 1500.5}, {"seuil_alerte", 4},
        {"image", "i.png"}, {"local_image", "/d/i.png"}, {"date_ajout", "2025-01-01"}, {"user_id", 1}});
    EXPECT_EQ(products.front(), expected);
}

// The merchant's cashiers are replaced as a whole. actif is 1 only for the integer 1 or true; the
// text "1", 0 and a missing field all store 0.
TEST(CatalogueStoreTest, ReplacingCashiersStoresOnlyInteger1OrTrueAsActive)
{
    Store store;
    // Cashier 50 belongs to merchant 1 and must go; cashier 60 belongs to merchant 2 and must
    // stay, still active.
    store.db().execute("INSERT INTO caissiers (id, user_id, nom, actif) VALUES (50, 1, 'Ancien', 1), (60, 2, 'Autre', 1)");
    const json list = json::array({
        {{"id", 1}, {"nom", "Awa"}, {"pin_salt", "s1"}, {"pin_hash", "h1"}, {"actif", 1}},
        {{"id", 2}, {"nom", "Jean"}, {"pin_salt", "s2"}, {"pin_hash", "h2"}, {"actif", true}},
        {{"id", 3}, {"nom", "Mireille"}, {"actif", "1"}},
        {{"id", 4}, {"nom", "Patrice"}, {"actif", 0}},
        {{"id", 5}, {"nom", "Sans statut"}},
    });
    DBHelper::instance().replaceCaissiers(1, list);

    const SqlRows rows = store.db().query("SELECT id, user_id, nom, pin_salt, pin_hash, actif FROM caissiers ORDER BY id");
    ASSERT_EQ(rows.size(), 6u);
    // Rows are ids 1 to 5, then 60 of merchant 2 with its own active 1.
    const std::vector<qint64> active = {1, 1, 0, 0, 0, 1};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]["actif"].integer(), active[i]) << rows[i]["nom"].text()->toStdString();
    EXPECT_EQ(rows[0]["pin_hash"].text(), "h1");
    // Mireille sent no pin fields, so they are stored as NULL.
    EXPECT_TRUE(rows[2]["pin_salt"].isNull());
    EXPECT_EQ(rows[5]["user_id"].integer(), 2) << "another merchant's cashiers stay";

    // A list or an object where a text belongs is no value: it is not stored as JSON text.
    DBHelper::instance().replaceCaissiers(1, json::array({{{"id", 7}, {"nom", json::array({"Awa"})}, {"pin_hash", {{"h", 1}}}}}));
    const SqlRow odd = store.db().query("SELECT nom, pin_hash FROM caissiers WHERE id = 7").front();
    EXPECT_TRUE(odd["nom"].isNull());
    EXPECT_TRUE(odd["pin_hash"].isNull());

    // An empty list removes all of the merchant's cashiers.
    DBHelper::instance().replaceCaissiers(1, json::array());
    EXPECT_EQ(store.db().queryValue("SELECT COUNT(*) FROM caissiers WHERE user_id = 1").integer(), 0);
}

TEST(CatalogueStoreTest, AFailedCashierReplacementKeepsThePreviousList)
{
    Store store;
    DBHelper::instance().replaceCaissiers(1, json::array({{{"id", 1}, {"nom", "Awa"}, {"actif", 1}}}));
    // The element 5 is not an object, which raises AppError. Awa is still there afterwards.
    EXPECT_THROW(DBHelper::instance().replaceCaissiers(1, json::array({{{"id", 2}, {"nom", "B"}}, 5})), AppError);
    // A failure inside the transaction rolls the deletion back too.
    store.db().execute("CREATE TRIGGER refuse_9 BEFORE INSERT ON caissiers WHEN NEW.id = 9 BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The trigger refuses id 9 after id 2 was inserted and the old list deleted, and all of it
    // rolls back.
    EXPECT_THROW(DBHelper::instance().replaceCaissiers(1, json::array({{{"id", 2}}, {{"id", 9}}})), SqliteError);
    EXPECT_EQ(store.db().queryValue("SELECT group_concat(nom) FROM caissiers").text(), "Awa");
}

// The code is trimmed and upper-cased, and the rate must be finite and above zero. With no date
// given, updated_at comes from the platform clock; a given date is stored as sent.
TEST(CatalogueStoreTest, CurrencySettingsAreNormalisedAndValidated)
{
    Store store;
    DBHelper& helper = DBHelper::instance();
    helper.saveCurrencySettings(" usd ", std::nullopt, 1, 2850.5);
    std::optional<SqlRow> row = helper.getCurrencySettings(1);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)["currency_code"].text(), "USD");
    EXPECT_EQ((*row)["usd_exchange_rate"].real(), 2850.5);
    EXPECT_EQ((*row)["updated_at"].text(), "2025-03-05T09:07:03.120") << "now, from the till's clock";

    helper.saveCurrencySettings("CDF", "2025-06-01 10:00:00", 1, 2900);
    EXPECT_EQ((*helper.getCurrencySettings(1))["updated_at"].text(), "2025-06-01 10:00:00");

    struct Refusal {
        QString code;
        double rate;
        QString message;
    };
    // The unsupported-currency message quotes the code as sent, leading space included.
    const Refusal refusals[] = {
        {" eur", 2800, "Devise non prise en charge :  eur"},
        {"USD", 0, "Le taux de change doit être positif."},
        {"USD", -1, "Le taux de change doit être positif."},
        {"USD", std::nan(""), "Le taux de change doit être positif."},
        {"USD", INFINITY, "Le taux de change doit être positif."},
    };
    // Every refusal must throw InvalidArgument with its exact message. Returning normally is a
    // failure.
    for (const Refusal& r : refusals) {
        try {
            helper.saveCurrencySettings(r.code, std::nullopt, 1, r.rate);
            ADD_FAILURE() << "accepted " << r.code.toStdString();
        } catch (const InvalidArgument& error) {
            EXPECT_EQ(error.message(), r.message);
        }
    }
    // The refusals changed nothing, so the last accepted code remains.
    EXPECT_EQ((*helper.getCurrencySettings(1))["currency_code"].text(), "CDF");
    // A merchant that never saved settings gets no row.
    EXPECT_FALSE(helper.getCurrencySettings(2));
}

TEST(CatalogueStoreTest, ActivityModeIsNormalisedAndValidated)
{
    Store store;
    // The mode is trimmed and lower-cased before it is stored.
    DBHelper::instance().saveActivitySettings(" Manuel ", std::nullopt, 1);
    EXPECT_EQ(store.db().queryValue("SELECT mode_activite FROM parametres_activite WHERE user_id = 1").text(), "manuel");
    try {
        // An unknown mode is refused with InvalidArgument, and the message quotes the mode as
        // sent.
        DBHelper::instance().saveActivitySettings("auto", std::nullopt, 1);
        ADD_FAILURE() << "accepted";
    } catch (const InvalidArgument& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Mode d’activité non pris en charge : auto"));
    }
}
