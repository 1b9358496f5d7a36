/*
 * Opens the per-user SQLite file and brings its schema to kSchemaVersion. DBHelper is a
 * process-wide object holding the current user id and the open database; database() opens that
 * user's file on first use, initForUser switches to another user's file, and reset forgets both.
 * initDB builds a fresh file at the current version or runs onUpgrade's numbered steps, which only
 * add missing tables and columns, and ensures the query indexes on every open. A user id must be
 * set before database() is called.
 */
#include "database/db_helper.h"

#include "database/query_indexes.h"
#include "database/schema.h"
#include "platform/sqlite_access.h"
#include "platform/app_error.h"
#include "platform/platform.h"

#include <QDir>

namespace {

// The step-7 back-fill needs all five columns; it checks them one after the other.
const QStringList kBackFillColumns = {
    QStringLiteral("montant_recu_saisi"), QStringLiteral("montant_recu_principal"),
    QStringLiteral("monnaie_devise"),     QStringLiteral("montant_recu"),
    QStringLiteral("monnaie"),
};

// Runs only when all five columns exist. Only rows whose three new amounts are all still zero
// change: a sale with montant_recu 5000 and monnaie 500 gets 5000, 5000 and 500, and a second run
// changes nothing.
void backFillTwoCurrencyColumns(SqliteDatabase& db)
{
    for (const QString& column : kBackFillColumns) {
        if (!DBHelper::columnExists(db, QStringLiteral("ventes"), column))
            return;
    }
    // Sales recorded before the two-currency columns existed read as paid in the main currency.
    db.execute(QStringLiteral(
        "UPDATE ventes SET montant_recu_saisi = COALESCE(montant_recu, 0), "
        "montant_recu_principal = COALESCE(montant_recu, 0), monnaie_devise = COALESCE(monnaie, 0) "
        "WHERE montant_recu_saisi = 0 AND montant_recu_principal = 0 AND monnaie_devise = 0"));
}

} // namespace

DBHelper& DBHelper::instance()
{
    // A function-local static: built on the first call, and its initialisation is thread-safe in
    // C++11 and later.
    static DBHelper helper;
    return helper;
}

QString DBHelper::fileNameForUser(qint64 userId)
{
    // One file per user: user 42 gets brindovel_user_42.db.
    return QStringLiteral("brindovel_user_%1.db").arg(userId);
}

QString DBHelper::getReliableDatabasesPath()
{
    const QString path = QDir(platform::folders().applicationSupport()).filePath(QStringLiteral("databases"));
    // mkpath also succeeds when the folder already exists, so only a failure to create it throws.
    if (!QDir().mkpath(path))
        throw AppError(QStringLiteral("Impossible de créer le dossier des bases de données : %1").arg(path));
    return path;
}

void DBHelper::initForUser(qint64 userId)
{
    // The id is set before the open, so if initDB throws, db_ stays empty and the next database()
    // call retries the same user's file.
    currentUserId_ = userId;
    closeDB();
    db_ = initDB(fileNameForUser(userId));
}

SqliteDatabase& DBHelper::database()
{
    // Opens lazily: the first call after closeDB or initForUser's failure reopens the current
    // user's file.
    if (db_)
        return *db_;
    if (!currentUserId_)
        throw AppError(QStringLiteral("❌ User non initialisé !"));
    db_ = initDB(fileNameForUser(*currentUserId_));
    return *db_;
}

void DBHelper::closeDB()
{
    // Releases this helper's reference; the connection closes once no other shared_ptr holds it.
    db_.reset();
}

void DBHelper::reset()
{
    closeDB();
    currentUserId_.reset();
}

std::shared_ptr<SqliteDatabase> DBHelper::initDB(const QString& fileName)
{
    const QString path = QDir(getReliableDatabasesPath()).filePath(fileName);
    std::shared_ptr<SqliteDatabase> db = platform::sqlite().open(path);

    // Creation or upgrade and the new version number are one transaction: an interrupted upgrade leaves
    // the file at its old version, and the next open runs the steps again.
    inTransaction(*db, [&] {
        // SQLite's user_version is 0 on a new file, so createDB builds the current schema at once
        // and onUpgrade is skipped. A version above kSchemaVersion runs neither step and is left
        // unchanged.
        const int version = db->userVersion();
        if (version == 0)
            createDB(*db, kSchemaVersion);
        else if (version < kSchemaVersion)
            onUpgrade(*db, version, kSchemaVersion);
        if (version < kSchemaVersion)
            db->setUserVersion(kSchemaVersion);
        // Run inside the same transaction on every open; IF NOT EXISTS makes it a no-op once the
        // indexes exist.
        schema::createQueryIndexes(*db);
    });
    return db;
}

void DBHelper::createDB(SqliteDatabase& db, int /*version*/)
{
    db.execute(schema::createProduits);
    db.execute(schema::createVentes);
    db.execute(schema::createVenteItems);
    db.execute(schema::createCaissiers);
    db.execute(schema::ifNotExists(schema::createParametresDevise));
    db.execute(schema::ifNotExists(schema::createParametresActivite));
    db.execute(schema::ifNotExists(schema::createActivites));
    db.execute(schema::ifNotExists(schema::createActiviteCaissierClotures));
}

void DBHelper::onUpgrade(SqliteDatabase& db, int oldVersion, int /*newVersion*/)
{
    const QString produits = QStringLiteral("produits");
    const QString ventes = QStringLiteral("ventes");

    // Each step runs when the file predates it: a file at version 4 skips steps 2 to 4 and runs 5
    // onward. There is no step 8, so a version 8 file goes on to step 9.
    if (oldVersion < 2)
        addColumnIfMissing(db, produits, QStringLiteral("local_image"), QStringLiteral("TEXT"));
    if (oldVersion < 3) {
        addColumnIfMissing(db, ventes, QStringLiteral("tva_enabled"), QStringLiteral("INTEGER DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("tva_rate"), QStringLiteral("REAL DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("tva_amount"), QStringLiteral("REAL DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("total_ttc"), QStringLiteral("REAL DEFAULT 0"));
    }
    if (oldVersion < 4)
        addColumnIfMissing(db, QStringLiteral("vente_items"), QStringLiteral("user_id"), QStringLiteral("INTEGER"));
    if (oldVersion < 5) {
        db.execute(schema::ifNotExists(schema::createCaissiers));
        addColumnIfMissing(db, ventes, QStringLiteral("caissier_id"), QStringLiteral("INTEGER"));
        addColumnIfMissing(db, ventes, QStringLiteral("caissier_nom"), QStringLiteral("TEXT"));
    }
    if (oldVersion < 6)
        db.execute(schema::ifNotExists(schema::createParametresDevise));
    if (oldVersion < 7) {
        addColumnIfMissing(db, ventes, QStringLiteral("devise_principale_vente"), QStringLiteral("TEXT DEFAULT 'CDF'"));
        addColumnIfMissing(db, ventes, QStringLiteral("devise_paiement"), QStringLiteral("TEXT DEFAULT 'CDF'"));
        addColumnIfMissing(db, ventes, QStringLiteral("montant_recu_saisi"), QStringLiteral("REAL DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("montant_recu_principal"), QStringLiteral("REAL DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("monnaie_devise"), QStringLiteral("REAL DEFAULT 0"));
        addColumnIfMissing(db, ventes, QStringLiteral("taux_change_applique"), QStringLiteral("REAL DEFAULT 0"));
        backFillTwoCurrencyColumns(db);
    }
    if (oldVersion < 9) {
        addColumnIfMissing(db, ventes, QStringLiteral("activity_id"), QStringLiteral("TEXT"));
        db.execute(schema::ifNotExists(schema::createActivites));
    }
    if (oldVersion < 10)
        db.execute(schema::ifNotExists(schema::createActiviteCaissierClotures));
    if (oldVersion < 11)
        addColumnIfMissing(db, ventes, QStringLiteral("status"), QStringLiteral("TEXT NOT NULL DEFAULT 'completed'"));

    // Whatever the old version, these three must exist afterwards.
    db.execute(schema::ifNotExists(schema::createParametresActivite));
    db.execute(schema::ifNotExists(schema::createActivites));
    db.execute(schema::ifNotExists(schema::createActiviteCaissierClotures));
}

// Table and column names here are constants of the code, never input: PRAGMA and ALTER TABLE take no
// bound parameters for names.
bool DBHelper::columnExists(SqliteDatabase& db, const QString& table, const QString& column)
{
    // table_info gives one row per column with its name; an absent table gives no rows, so the
    // answer is false.
    for (const SqlRow& row : db.query(QStringLiteral("PRAGMA table_info(") + table + QStringLiteral(")"))) {
        if (row[QStringLiteral("name")].text() == column)
            return true;
    }
    return false;
}

void DBHelper::addColumnIfMissing(SqliteDatabase& db, const QString& table, const QString& column,
                                  const QString& definition)
{
    // Checking first lets a step run again on a file that already has the column without ALTER
    // TABLE failing on a duplicate name.
    if (!columnExists(db, table, column))
        db.execute(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + column
                   + QLatin1Char(' ') + definition);
}
