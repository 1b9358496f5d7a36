// The merchant database: creation at version 11, the upgrade of files written by earlier versions of
// the till, and the per-merchant files.

#include "database/db_helper.h"
#include "database/schema.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

QStringList tablesOf(SqliteDatabase& db)
{
    QStringList tables;
    // Ordering sqlite_master by rowid gives creation order. sqlite_ tables, such as
    // sqlite_sequence created by AUTOINCREMENT, are left out.
    for (const SqlRow& row : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid")))
        tables.append(*row[QStringLiteral("name")].text());
    return tables;
}

QStringList columnsOf(SqliteDatabase& db, const QString& table)
{
    QStringList columns;
    // cid follows declaration order, and later ALTER TABLE columns come at the end. ?1 binds the
    // table name.
    for (const SqlRow& row : db.query(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"), {table}))
        columns.append(*row[QStringLiteral("name")].text());
    return columns;
}

// One column as PRAGMA table_info describes it: name, declared type, NOT NULL, default, primary key.
struct Column {
    QString name;
    QString type;
    bool notNull = false;
    // The default's SQL text as SQLite stores it, quotes included (for example 'CDF'). nullopt
    // when the column has no default.
    std::optional<QString> defaultValue;
    bool primaryKey = false;

    // All five fields are compared, so a wrong type, constraint or default fails the check.
    // operator<< lets gtest print both sides when it does.
    friend bool operator==(const Column&, const Column&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Column& c)
    {
        return out << c.name.toStdString() << " " << c.type.toStdString() << (c.notNull ? " NOT NULL" : "")
                   << (c.defaultValue ? " DEFAULT " + c.defaultValue->toStdString() : "") << (c.primaryKey ? " PK" : "");
    }
};

Column col(const char* name, const char* type) { return {name, type, false, std::nullopt, false}; }
Column key(const char* name, const char* type) { return {name, type, false, std::nullopt, true}; }
Column withDefault(const char* name, const char* type, const char* value) { return {name, type, false, value, false}; }
Column required(const char* name, const char* type) { return {name, type, true, std::nullopt, false}; }
// For example, requiredWithDefault("status", "TEXT", "'completed'") stands for status TEXT NOT
// NULL DEFAULT 'completed'.
Column requiredWithDefault(const char* name, const char* type, const char* value) { return {name, type, true, value, false}; }

// The eight tables of version 11 as the store's documentation lays them out, column by column, in
// order. Written out here rather than taken from the code, so that the code is checked against them.
const std::vector<std::pair<QString, std::vector<Column>>>& writtenLayout()
{
    // Built once on first call. The table order matters: the new-merchant test compares it with
    // creation order.
    static const std::vector<std::pair<QString, std::vector<Column>>> layout = {
        {"produits",
         {key("id", "INTEGER"), col("nom", "TEXT"), col("categorie", "TEXT"), col("prix_achat", "REAL"),
          col("prix_vente", "REAL"), col("stock_initial", "INTEGER"), col("seuil_alerte", "INTEGER"),
          col("description", "TEXT"), col("image", "TEXT"), col("local_image", "TEXT"), col("date_ajout", "TEXT"),
          col("user_id", "INTEGER")}},
        {"ventes",
         {key("id", "TEXT"), col("user_id", "INTEGER"), col("caissier_id", "INTEGER"), col("caissier_nom", "TEXT"),
          col("total", "REAL"), col("montant_recu", "REAL"), col("monnaie", "REAL"), col("mode_paiement", "TEXT"),
          col("date_vente", "TEXT"), withDefault("synced", "INTEGER", "0"), withDefault("tva_enabled", "INTEGER", "0"),
          withDefault("tva_rate", "REAL", "0"), withDefault("tva_amount", "REAL", "0"),
          withDefault("total_ttc", "REAL", "0"), withDefault("devise_principale_vente", "TEXT", "'CDF'"),
          withDefault("devise_paiement", "TEXT", "'CDF'"), withDefault("montant_recu_saisi", "REAL", "0"),
          withDefault("montant_recu_principal", "REAL", "0"), withDefault("monnaie_devise", "REAL", "0"),
          withDefault("taux_change_applique", "REAL", "0"), col("activity_id", "TEXT"),
          requiredWithDefault("status", "TEXT", "'completed'")}},
        {"vente_items",
         {key("id", "INTEGER"), col("vente_id", "TEXT"), col("user_id", "INTEGER"), col("product_id", "INTEGER"),
          col("nom_produit", "TEXT"), col("prix", "REAL"), col("quantite", "INTEGER"), col("subtotal", "REAL")}},
        {"caissiers",
         {key("id", "INTEGER"), col("user_id", "INTEGER"), col("nom", "TEXT"), col("pin_salt", "TEXT"),
          col("pin_hash", "TEXT"), withDefault("actif", "INTEGER", "1")}},
        {"parametres_devise",
         {key("user_id", "INTEGER"), col("currency_code", "TEXT"), col("usd_exchange_rate", "REAL"),
          col("updated_at", "TEXT")}},
        {"parametres_activite",
         {key("user_id", "INTEGER"), requiredWithDefault("mode_activite", "TEXT", "'automatique'"),
          col("updated_at", "TEXT")}},
        {"activites",
         {key("id", "TEXT"), required("user_id", "INTEGER"), required("date_debut", "TEXT"), col("date_fin", "TEXT"),
          requiredWithDefault("statut", "TEXT", "'ouverte'"), requiredWithDefault("total_theorique", "REAL", "0"),
          col("montant_compte", "REAL"), col("ecart", "REAL"), col("justification", "TEXT"),
          requiredWithDefault("synced", "INTEGER", "0"), requiredWithDefault("approved", "INTEGER", "0")}},
        {"activite_caissier_clotures",
         {key("id", "TEXT"), required("activity_id", "TEXT"), required("user_id", "INTEGER"),
          col("caissier_id", "INTEGER"), required("caissier_nom", "TEXT"), required("date_cloture", "TEXT"),
          requiredWithDefault("total_ventes", "REAL", "0"), requiredWithDefault("nombre_ventes", "INTEGER", "0"),
          requiredWithDefault("especes_theoriques", "REAL", "0"), requiredWithDefault("especes_comptees", "REAL", "0"),
          requiredWithDefault("ecart_especes", "REAL", "0"), requiredWithDefault("total_electronique", "REAL", "0"),
          col("justification", "TEXT"), requiredWithDefault("synced", "INTEGER", "0")}},
    };
    return layout;
}

std::vector<Column> layoutOf(SqliteDatabase& db, const QString& table)
{
    std::vector<Column> columns;
    for (const SqlRow& row : db.query(QStringLiteral("SELECT * FROM pragma_table_info(?1) ORDER BY cid"), {table})) {
        // pk counts from 1 within the key, hence > 0. notnull compared with 1 is false when it is
        // missing.
        columns.push_back({row[QStringLiteral("name")].text().value_or(QString()),
                           row[QStringLiteral("type")].text().value_or(QString()),
                           row[QStringLiteral("notnull")].integer() == 1, row[QStringLiteral("dflt_value")].text(),
                           row[QStringLiteral("pk")].integer().value_or(0) > 0});
    }
    return columns;
}

std::vector<Column> byName(std::vector<Column> columns)
{
    // Ordering by name lets a layout whose columns came through ALTER TABLE, appended at the end,
    // compare with the written one.
    std::sort(columns.begin(), columns.end(), [](const Column& a, const Column& b) { return a.name < b.name; });
    return columns;
}

class SchemaTest : public ::testing::Test {
protected:
    QString userFile(qint64 userId) const
    {
        // The tests expect DBHelper to keep each merchant's file here, under the platform root.
        return QDir(platform.root()).filePath(QStringLiteral("support/databases/") + DBHelper::fileNameForUser(userId));
    }

    // An old file as an earlier till left it: `statements` then the given user_version.
    std::unique_ptr<SqliteDatabase> writeOldFile(qint64 userId, int version, const QStringList& statements)
    {
        // SQLite does not create missing folders, so the path is made before the file is opened.
        QDir().mkpath(QFileInfo(userFile(userId)).absolutePath());
        auto db = std::make_unique<SqliteDatabase>(userFile(userId));
        for (const QString& statement : statements)
            db->execute(statement);
        // The version is set after the statements. The open connection is returned, and callers
        // let it go out of scope before initForUser.
        db->setUserVersion(version);
        return db;
    }

    TestPlatform platform;
};

// Version 1 tables: no local_image, currency columns, status, user_id on lines, or activity
// tables.
const QString kVersion1Produits = QStringLiteral(
    "CREATE TABLE produits (id INTEGER PRIMARY KEY, nom TEXT, categorie TEXT, prix_achat REAL, prix_vente REAL, "
    "stock_initial INTEGER, seuil_alerte INTEGER, description TEXT, image TEXT, date_ajout TEXT, user_id INTEGER)");
const QString kVersion1Ventes = QStringLiteral(
    "CREATE TABLE ventes (id TEXT PRIMARY KEY, user_id INTEGER, total REAL, montant_recu REAL, monnaie REAL, "
    "mode_paiement TEXT, date_vente TEXT, synced INTEGER DEFAULT 0)");
const QString kVersion1Items = QStringLiteral(
    "CREATE TABLE vente_items (id INTEGER PRIMARY KEY AUTOINCREMENT, vente_id TEXT, product_id INTEGER, "
    "nom_produit TEXT, prix REAL, quantite INTEGER, subtotal REAL)");

} // namespace

TEST_F(SchemaTest, NewMerchantGetsAllEightTablesAtVersion11)
{
    DBHelper::instance().initForUser(42);
    SqliteDatabase& db = DBHelper::instance().database();

    EXPECT_TRUE(QFileInfo::exists(userFile(42)));
    EXPECT_EQ(db.userVersion(), 11);
    QStringList writtenTables;
    for (const auto& [table, columns] : writtenLayout()) {
        writtenTables.append(table);
        EXPECT_EQ(layoutOf(db, table), columns) << table.toStdString();
    }
    EXPECT_EQ(tablesOf(db), writtenTables);

    // The defaults and constraints are real: a bare sale reads as completed, unsynced, in francs.
    db.execute("INSERT INTO ventes (id) VALUES ('v1')");
    const SqlRow sale = db.query("SELECT status, synced, devise_paiement, tva_rate FROM ventes").front();
    EXPECT_EQ(sale["status"].text(), "completed");
    EXPECT_EQ(sale["synced"].integer(), 0);
    EXPECT_EQ(sale["devise_paiement"].text(), "CDF");
    EXPECT_EQ(sale["tva_rate"].number(), 0.0);
    // A first count for activity a1, user 42 and cashier 7 is accepted. A second with the same
    // three values throws SqliteError.
    db.execute("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, caissier_nom, date_cloture) "
               "VALUES ('c1', 'a1', 42, 7, 'Awa', 'x')");
    EXPECT_THROW(db.execute("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, caissier_nom, "
                            "date_cloture) VALUES ('c2', 'a1', 42, 7, 'Awa', 'y')"),
                 SqliteError);
}

TEST_F(SchemaTest, Version1FileReachesVersion11AndItsSalesReadAsPaidInTheMainCurrency)
{
    {
        auto old = writeOldFile(7, 1, {kVersion1Produits, kVersion1Ventes, kVersion1Items});
        old->execute("INSERT INTO ventes (id, user_id, total, montant_recu, monnaie, mode_paiement, date_vente) "
                     "VALUES ('paid', 7, 800, 1000, 200, 'cash', '2024-01-02T10:00:00')");
        old->execute("INSERT INTO ventes (id, user_id, total, montant_recu, monnaie) VALUES ('blank', 7, 500, NULL, NULL)");
    }

    DBHelper::instance().initForUser(7);
    SqliteDatabase& db = DBHelper::instance().database();

    EXPECT_EQ(db.userVersion(), 11);
    // Columns added by upgrades come in another order, with the same type, constraint and default.
    for (const auto& [table, columns] : writtenLayout())
        EXPECT_EQ(byName(layoutOf(db, table)), byName(columns)) << table.toStdString();
    const SqlRow paid = db.query("SELECT * FROM ventes WHERE id = 'paid'").front();
    // Back-filled from the old columns: montant_recu 1000 gives montant_recu_saisi and
    // montant_recu_principal 1000, and monnaie 200 gives monnaie_devise 200.
    EXPECT_EQ(paid["montant_recu_saisi"].number(), 1000.0);
    EXPECT_EQ(paid["montant_recu_principal"].number(), 1000.0);
    EXPECT_EQ(paid["monnaie_devise"].number(), 200.0);
    EXPECT_EQ(paid["status"].text(), "completed");
    const SqlRow blank = db.query("SELECT * FROM ventes WHERE id = 'blank'").front();
    // NULL received and NULL change become 0, not NULL.
    EXPECT_EQ(blank["montant_recu_saisi"].number(), 0.0);
    EXPECT_EQ(blank["monnaie_devise"].number(), 0.0);
}

TEST_F(SchemaTest, Version7Or8FileRunsOnlySteps9To11AndTheFinalBlock)
{
    for (const int version : {7, 8}) {
        SCOPED_TRACE(version);
        // Users 107 and 108, one file per version so the rounds do not share a database.
        const qint64 user = 100 + version;
        {
            // Deliberately missing what steps 2 to 7 would add: they must not run again.
            auto old = writeOldFile(user, version, {kVersion1Produits, kVersion1Ventes, kVersion1Items});
            old->execute("ALTER TABLE ventes ADD COLUMN montant_recu_saisi REAL DEFAULT 0");
            old->execute("ALTER TABLE ventes ADD COLUMN montant_recu_principal REAL DEFAULT 0");
            old->execute("ALTER TABLE ventes ADD COLUMN monnaie_devise REAL DEFAULT 0");
            old->execute("INSERT INTO ventes (id, montant_recu, monnaie) VALUES ('s', 1000, 200)");
        }
        DBHelper::instance().initForUser(user);
        SqliteDatabase& db = DBHelper::instance().database();

        EXPECT_FALSE(DBHelper::columnExists(db, "produits", "local_image"));
        EXPECT_FALSE(DBHelper::columnExists(db, "ventes", "tva_rate"));
        EXPECT_FALSE(DBHelper::columnExists(db, "vente_items", "user_id"));
        EXPECT_FALSE(tablesOf(db).contains("caissiers"));
        // montant_recu is 1000 here, yet montant_recu_saisi stays at its default 0, so the
        // back-fill step is skipped for files past version 7.
        EXPECT_EQ(db.queryValue("SELECT montant_recu_saisi FROM ventes").number(), 0.0) << "no back-fill after 7";

        EXPECT_TRUE(DBHelper::columnExists(db, "ventes", "activity_id"));
        EXPECT_TRUE(DBHelper::columnExists(db, "ventes", "status"));
        for (const char* table : {"activites", "activite_caissier_clotures", "parametres_activite"})
            EXPECT_TRUE(tablesOf(db).contains(table)) << table;
        EXPECT_EQ(db.userVersion(), 11);
    }
}

TEST_F(SchemaTest, Version10FileWithoutActivitySettingsGetsThemFromTheFinalBlock)
{
    {
        // Built from the schema's own create statements, but without parametres_activite and with
        // a bare ventes table.
        auto old = writeOldFile(10, 10, {schema::createProduits, schema::createVenteItems, schema::createCaissiers,
                                         schema::createParametresDevise, schema::createActivites,
                                         schema::createActiviteCaissierClotures,
                                         QStringLiteral("CREATE TABLE ventes (id TEXT PRIMARY KEY, activity_id TEXT)")});
    }
    DBHelper::instance().initForUser(10);
    SqliteDatabase& db = DBHelper::instance().database();
    EXPECT_TRUE(tablesOf(db).contains("parametres_activite"));
    // The final block must create the settings table with exactly these three columns, in this
    // order.
    EXPECT_EQ(columnsOf(db, "parametres_activite"), (QStringList{"user_id", "mode_activite", "updated_at"}));
    EXPECT_TRUE(DBHelper::columnExists(db, "ventes", "status"));
}

TEST_F(SchemaTest, UpgradeOverColumnsAlreadyThereDoesNotFail)
{
    {
        // As after an upgrade that stopped half-way: version 1 recorded, later columns already added.
        auto old = writeOldFile(3, 1, {kVersion1Produits, kVersion1Ventes, kVersion1Items});
        old->execute("ALTER TABLE produits ADD COLUMN local_image TEXT");
        old->execute("ALTER TABLE ventes ADD COLUMN tva_rate REAL DEFAULT 0");
        old->execute("ALTER TABLE ventes ADD COLUMN status TEXT NOT NULL DEFAULT 'completed'");
        old->execute(schema::createCaissiers);
    }
    ASSERT_NO_THROW(DBHelper::instance().initForUser(3));
    EXPECT_EQ(DBHelper::instance().database().userVersion(), 11);
}

TEST_F(SchemaTest, FailedUpgradeLeavesTheFileAtItsOldVersion)
{
    {
        // Step 3 needs a ventes table: without one the upgrade fails half-way.
        auto old = writeOldFile(5, 2, {kVersion1Produits + QStringLiteral(";"), kVersion1Items});
    }
    EXPECT_THROW(DBHelper::instance().initForUser(5), SqliteError);
    SqliteDatabase db(userFile(5));
    // Reopened directly after the failure. The version is still 2, and the absence of local_image
    // shows the steps ran inside one transaction.
    EXPECT_EQ(db.userVersion(), 2);
    EXPECT_FALSE(DBHelper::columnExists(db, "produits", "local_image")) << "step 2 rolled back with the rest";
}

TEST_F(SchemaTest, EachMerchantHasAFileOfItsOwnAndTheOthersStayAsTheyWere)
{
    DBHelper::instance().initForUser(1);
    DBHelper::instance().database().execute("INSERT INTO ventes (id, user_id) VALUES ('first-merchant-sale', 1)");

    DBHelper::instance().initForUser(2);
    // Opening merchant 2 switches to an empty file of its own.
    EXPECT_EQ(DBHelper::instance().database().queryValue("SELECT COUNT(*) FROM ventes").integer(), 0);
    EXPECT_TRUE(QFileInfo::exists(userFile(2)));

    DBHelper::instance().initForUser(1);
    // Reopening merchant 1 finds its sale again, so switching merchants does not touch the other
    // file.
    EXPECT_EQ(DBHelper::instance().database().queryValue("SELECT id FROM ventes").text(), "first-merchant-sale");
}

TEST_F(SchemaTest, AccessorFailsBeforeAnyMerchantAndReopensAfterClose)
{
    // database() before any initForUser must raise AppError with this exact message.
    try {
        DBHelper::instance().database();
        FAIL() << "the accessor must fail before initForUser";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("❌ User non initialisé !"));
    }

    DBHelper::instance().initForUser(9);
    DBHelper::instance().database().execute("INSERT INTO caissiers (id, nom) VALUES (1, 'Awa')");
    // After closeDB, the merchant id is kept, so the next database() call reopens user 9's file
    // and reads back the cashier written before closing.
    DBHelper::instance().closeDB();
    EXPECT_FALSE(DBHelper::instance().isOpen());
    EXPECT_EQ(DBHelper::instance().currentUserId(), 9);
    EXPECT_EQ(DBHelper::instance().database().queryValue("SELECT nom FROM caissiers").text(), "Awa");
}
