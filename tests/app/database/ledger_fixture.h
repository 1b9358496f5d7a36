/*
 * Builds a fresh database for merchant 7 before each test and supplies rows shaped like the sales
 * the payment records. SaleSpec holds the fields a test may vary. saleRow turns it into a ventes
 * row whose other money and currency columns are fixed, and lineRow builds a vente_items row.
 * LedgerTest opens the store in SetUp. Its helpers then read one row, count a table, or write an
 * activity straight through SQL, so none of the store's own rules run for that write.
 */
#pragma once
// A merchant's database in a temporary folder, and sales written the way the payment writes them.

#include "database/db_helper.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

// The defaults describe a 1000 sale in cash by cashier 1 for user 7, without VAT. Tests change
// only the fields they vary, using designated initializers, so those initializers must follow the
// member order declared here.
struct SaleSpec {
    QString id{};
    QString activityId{}; // empty: a sale outside any activity (activity mode "automatique")
    std::optional<qint64> caissierId = 1;
    QString caissierNom = QStringLiteral("Awa");
    double total = 1000;
    std::optional<QString> mode = QStringLiteral("cash");
    QString date = QStringLiteral("2025-03-05T10:00:00.000");
    bool tva = false;
    std::optional<double> totalTtc = 0.0;
    std::optional<QString> status{}; // none: the column keeps its default, as at payment
    qint64 userId = 7;
};

// The sale is always written as paid exactly, in CDF both ways. For example, a total of 1000 gives
// montant_recu, montant_recu_saisi and montant_recu_principal of 1000, with monnaie and
// monnaie_devise at 0.
inline SqlRow saleRow(const SaleSpec& spec)
{
    SqlRow row;
    row.append(QStringLiteral("id"), spec.id);
    // An empty activityId becomes SQL NULL rather than empty text, which gives a sale outside any
    // activity.
    row.append(QStringLiteral("activity_id"), spec.activityId.isEmpty() ? SqlValue() : SqlValue(spec.activityId));
    row.append(QStringLiteral("user_id"), spec.userId);
    row.append(QStringLiteral("caissier_id"), spec.caissierId);
    row.append(QStringLiteral("caissier_nom"), spec.caissierNom);
    row.append(QStringLiteral("total"), spec.total);
    row.append(QStringLiteral("montant_recu"), spec.total);
    row.append(QStringLiteral("monnaie"), 0.0);
    row.append(QStringLiteral("devise_principale_vente"), QStringLiteral("CDF"));
    row.append(QStringLiteral("devise_paiement"), QStringLiteral("CDF"));
    row.append(QStringLiteral("montant_recu_saisi"), spec.total);
    row.append(QStringLiteral("montant_recu_principal"), spec.total);
    row.append(QStringLiteral("monnaie_devise"), 0.0);
    row.append(QStringLiteral("taux_change_applique"), 2800.0);
    row.append(QStringLiteral("mode_paiement"), spec.mode);
    row.append(QStringLiteral("date_vente"), spec.date);
    // Always 0, so every sale built here starts out waiting for upload.
    row.append(QStringLiteral("synced"), 0);
    // tva switches both the flag and a fixed rate of 16.0. tva_amount stays 0 either way.
    row.append(QStringLiteral("tva_enabled"), spec.tva ? 1 : 0);
    row.append(QStringLiteral("tva_rate"), spec.tva ? 16.0 : 0.0);
    row.append(QStringLiteral("tva_amount"), 0.0);
    row.append(QStringLiteral("total_ttc"), spec.totalTtc);
    // The column is left out when no status is given, so the insert falls back on the table's
    // default.
    if (spec.status)
        row.append(QStringLiteral("status"), *spec.status);
    return row;
}

// No id column is set, so the database assigns one. For product 10 at 250.0 and quantity 2, the
// row gets nom_produit "Produit 10" and subtotal 500.0.
inline SqlRow lineRow(const QString& venteId, qint64 productId, qint64 quantite, double prix, qint64 userId = 7)
{
    SqlRow row;
    row.append(QStringLiteral("vente_id"), venteId);
    row.append(QStringLiteral("user_id"), userId);
    row.append(QStringLiteral("product_id"), productId);
    row.append(QStringLiteral("nom_produit"), QStringLiteral("Produit %1").arg(productId));
    row.append(QStringLiteral("prix"), prix);
    row.append(QStringLiteral("quantite"), quantite);
    row.append(QStringLiteral("subtotal"), prix * static_cast<double>(quantite));
    return row;
}

class LedgerTest : public ::testing::Test {
protected:
    // Equal to the userId defaults of SaleSpec and lineRow, so rows built with those defaults
    // belong to the merchant opened in SetUp.
    static constexpr qint64 kUser = 7;

    void SetUp() override { store.initForUser(kUser); }

    SqliteDatabase& db() { return store.database(); }

    SqlRow rowOf(const QString& table, const QString& id)
    {
        // Table names are constants of the tests.
        const SqlRows rows = db().query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE id = ?"), {id});
        // The first matching row, or an empty SqlRow when no row has that id.
        return rows.empty() ? SqlRow() : rows.front();
    }
    qint64 countOf(const QString& table)
    {
        // Dereferenced without a check because COUNT(*) always returns one integer.
        return *db().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + table).integer();
    }

    // An activity row written directly, in any state.
    void writeActivity(const QString& id, const QString& statut, const QString& dateFin = {}, int synced = 0,
                       qint64 userId = kUser)
    {
        // Every activity gets the same fixed start. An empty dateFin is stored as NULL.
        db().execute(QStringLiteral("INSERT INTO activites (id, user_id, date_debut, date_fin, statut, synced) "
                                    "VALUES (?, ?, '2025-03-01T08:00:00.000', ?, ?, ?)"),
                     {id, userId, dateFin.isEmpty() ? SqlValue() : SqlValue(dateFin), statut, synced});
    }

    TestPlatform platform;
    // A reference to the DBHelper singleton, the same object in every test. Each SetUp reopens it
    // for kUser.
    DBHelper& store = DBHelper::instance();
};
