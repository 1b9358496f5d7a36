/*
 * Opens the back office's SQLite file inside the given folder, turns on write-ahead logging and
 * creates any missing table. It also offers a check for an unseeded database and a full wipe.
 * Tables are created with IF NOT EXISTS, so opening a folder that already holds data keeps every
 * row. tableDefinitions and tableNames are two separate lists, and they must name the same tables
 * for wipe to clear everything.
 */
#include "store/backoffice_database.h"

#include <QDir>
#include <QStringList>

namespace {

// The keys (merchant_id, id_local) on sales and (merchant_id, id) on activities map a resend of
// the same record to the same row. products.deleted defaults to 0, and sale_items numbers its own
// rows.
const QStringList tableDefinitions = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS merchants ("
                   "id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE, password_hash TEXT NOT NULL, "
                   "company_name TEXT NOT NULL, company_address TEXT, phone TEXT, logo_path TEXT, "
                   "currency_code TEXT NOT NULL, usd_exchange_rate REAL NOT NULL, "
                   "tva_enabled INTEGER NOT NULL, tva_rate REAL NOT NULL, mode_activite TEXT NOT NULL, "
                   "settings_updated_at TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS devices ("
                   "merchant_id INTEGER NOT NULL, device_id TEXT NOT NULL, device_name TEXT, platform TEXT, "
                   "first_seen TEXT NOT NULL, last_seen TEXT NOT NULL, PRIMARY KEY (merchant_id, device_id))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS api_tokens ("
                   "token_hash TEXT PRIMARY KEY, merchant_id INTEGER NOT NULL, device_id TEXT, "
                   "created_at TEXT NOT NULL, revoked_at TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS products ("
                   "id INTEGER PRIMARY KEY, merchant_id INTEGER NOT NULL, nom TEXT NOT NULL, categorie TEXT, "
                   "prix_achat REAL, prix_vente REAL NOT NULL, stock_initial INTEGER, seuil_alerte INTEGER, "
                   "description TEXT, image TEXT, date_ajout TEXT, "
                   "changed_at TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS cashiers ("
                   "id INTEGER PRIMARY KEY, merchant_id INTEGER NOT NULL, nom TEXT NOT NULL, "
                   "pin_salt TEXT, pin_hash TEXT, actif INTEGER NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS sales ("
                   "merchant_id INTEGER NOT NULL, id_local TEXT NOT NULL, activity_id TEXT, caissier_id INTEGER, "
                   "caissier_nom TEXT, date_vente TEXT, devise TEXT NOT NULL, amount REAL NOT NULL, "
                   "montant_recu REAL NOT NULL, monnaie REAL NOT NULL, tva_amount REAL NOT NULL, "
                   "mode_paiement TEXT, status TEXT NOT NULL, received_at TEXT NOT NULL, cancelled_at TEXT, "
                   "vente_json TEXT NOT NULL, PRIMARY KEY (merchant_id, id_local))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS sale_items ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, merchant_id INTEGER NOT NULL, sale_id TEXT NOT NULL, "
                   "nom_produit TEXT, quantite REAL NOT NULL, subtotal REAL NOT NULL, item_json TEXT NOT NULL)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS activities ("
                   "merchant_id INTEGER NOT NULL, id TEXT NOT NULL, statut TEXT, date_debut TEXT, date_fin TEXT, "
                   "received_at TEXT NOT NULL, activite_json TEXT NOT NULL, PRIMARY KEY (merchant_id, id))"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS activity_closures ("
                   "merchant_id INTEGER NOT NULL, activity_id TEXT NOT NULL, id TEXT NOT NULL, caissier_id INTEGER, "
                   "caissier_nom TEXT, cloture_json TEXT NOT NULL, PRIMARY KEY (merchant_id, id))"),
};

// Kept in step with tableDefinitions by hand. No foreign keys are declared, so the order of the
// deletes does not matter.
const QStringList tableNames = {
    QStringLiteral("merchants"), QStringLiteral("devices"),  QStringLiteral("api_tokens"),
    QStringLiteral("products"),  QStringLiteral("cashiers"), QStringLiteral("sales"),
    QStringLiteral("sale_items"), QStringLiteral("activities"), QStringLiteral("activity_closures"),
};

} // namespace

BackofficeDatabase::BackofficeDatabase(const QString& folder)
    : database_(QDir(folder).filePath(QStringLiteral("backoffice.sqlite")))
{
    database_.query(QStringLiteral("PRAGMA journal_mode = WAL"));
    // With WAL, NORMAL skips a sync on each commit. A power loss may drop the last commits but
    // leaves the file consistent.
    database_.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Every table is created inside one transaction, so they are committed together.
    inTransaction(database_, [&] {
        for (const QString& definition : tableDefinitions)
            database_.execute(definition);
    });
}

bool BackofficeDatabase::isEmpty()
{
    // Only merchants are counted, so a file that has other rows but no merchant still counts as
    // empty. value_or(0) also treats an unreadable count as empty.
    return database_.queryValue(QStringLiteral("SELECT COUNT(*) FROM merchants")).integer().value_or(0) == 0;
}

void BackofficeDatabase::wipe()
{
    inTransaction(database_, [&] {
        // The table names are constants of this file, never input.
        for (const QString& table : tableNames)
            database_.execute(QStringLiteral("DELETE FROM %1").arg(table));
    });
}
