/*
 * Holds every CREATE TABLE statement as a raw-string constant defined once, plus ifNotExists,
 * which turns any of them into its idempotent form. The header declares them extern, so creation
 * and the upgrade steps read the same text. Every table but these settings tables ties its rows to
 * a merchant by user_id.
 */
#include "database/schema.h"

namespace schema {

const QString createProduits = QStringLiteral(R"(CREATE TABLE produits (
  id INTEGER PRIMARY KEY,
  nom TEXT,
  categorie TEXT,
  prix_achat REAL,
  prix_vente REAL,
  stock_initial INTEGER,
  seuil_alerte INTEGER,
  description TEXT,
  image TEXT,
  local_image TEXT,
  date_ajout TEXT,
  user_id INTEGER
))");

// Sales are keyed by a text id. Their status defaults to 'completed', which matches how the shared
// SQL fragments read a null status.
const QString createVentes = QStringLiteral(R"(CREATE TABLE ventes (
  id TEXT PRIMARY KEY,
  user_id INTEGER,
  caissier_id INTEGER,
  caissier_nom TEXT,
  total REAL,
  montant_recu REAL,
  monnaie REAL,
  mode_paiement TEXT,
  date_vente TEXT,
  synced INTEGER DEFAULT 0,
  tva_enabled INTEGER DEFAULT 0,
  tva_rate REAL DEFAULT 0,
  tva_amount REAL DEFAULT 0,
  total_ttc REAL DEFAULT 0,
  devise_principale_vente TEXT DEFAULT 'CDF',
  devise_paiement TEXT DEFAULT 'CDF',
  montant_recu_saisi REAL DEFAULT 0,
  montant_recu_principal REAL DEFAULT 0,
  monnaie_devise REAL DEFAULT 0,
  taux_change_applique REAL DEFAULT 0,
  activity_id TEXT,
  status TEXT NOT NULL DEFAULT 'completed'
))");

// Each line refers to its sale by vente_id, the text id of a row in ventes, and carries its own
// user_id.
const QString createVenteItems = QStringLiteral(R"(CREATE TABLE vente_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  vente_id TEXT,
  user_id INTEGER,
  product_id INTEGER,
  nom_produit TEXT,
  prix REAL,
  quantite INTEGER,
  subtotal REAL
))");

const QString createCaissiers = QStringLiteral(R"(CREATE TABLE caissiers (
  id INTEGER PRIMARY KEY,
  user_id INTEGER,
  nom TEXT,
  pin_salt TEXT,
  pin_hash TEXT,
  actif INTEGER DEFAULT 1
))");

// One row per user: user_id is the primary key, so inserting a second row for the same user
// conflicts.
const QString createParametresDevise = QStringLiteral(R"(CREATE TABLE parametres_devise (
  user_id INTEGER PRIMARY KEY,
  currency_code TEXT,
  usd_exchange_rate REAL,
  updated_at TEXT
))");

const QString createParametresActivite = QStringLiteral(R"(CREATE TABLE parametres_activite (
  user_id INTEGER PRIMARY KEY,
  mode_activite TEXT NOT NULL DEFAULT 'automatique',
  updated_at TEXT
))");

const QString createActivites = QStringLiteral(R"(CREATE TABLE activites (
  id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL,
  date_debut TEXT NOT NULL,
  date_fin TEXT,
  statut TEXT NOT NULL DEFAULT 'ouverte',
  total_theorique REAL NOT NULL DEFAULT 0,
  montant_compte REAL,
  ecart REAL,
  justification TEXT,
  synced INTEGER NOT NULL DEFAULT 0,
  approved INTEGER NOT NULL DEFAULT 0
))");

// At most one closure per cashier within an activity, through UNIQUE(activity_id, caissier_id).
// SQLite treats NULLs in a unique constraint as distinct, so rows without a caissier_id are not
// limited by it.
const QString createActiviteCaissierClotures = QStringLiteral(R"(CREATE TABLE activite_caissier_clotures (
  id TEXT PRIMARY KEY,
  activity_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  caissier_id INTEGER,
  caissier_nom TEXT NOT NULL,
  date_cloture TEXT NOT NULL,
  total_ventes REAL NOT NULL DEFAULT 0,
  nombre_ventes INTEGER NOT NULL DEFAULT 0,
  especes_theoriques REAL NOT NULL DEFAULT 0,
  especes_comptees REAL NOT NULL DEFAULT 0,
  ecart_especes REAL NOT NULL DEFAULT 0,
  total_electronique REAL NOT NULL DEFAULT 0,
  justification TEXT,
  synced INTEGER NOT NULL DEFAULT 0,
  UNIQUE(activity_id, caissier_id)
))");

// The first twelve characters are replaced whatever they are, so the argument must begin with
// exactly "CREATE TABLE", as every constant above does. For example, "CREATE TABLE produits ("
// becomes "CREATE TABLE IF NOT EXISTS produits (". The copy leaves the shared constant untouched.
QString ifNotExists(const QString& createStatement)
{
    QString statement = createStatement;
    statement.replace(0, QStringLiteral("CREATE TABLE").size(), QStringLiteral("CREATE TABLE IF NOT EXISTS"));
    return statement;
}

} // namespace schema
