/*
 * Gives each report test a fresh signed-in session against the shared demo back office, plus a way
 * to put sales into it. The constructor resets the server, signs in, stores the token and merchant
 * id, opens the merchant's local database and clears the server's request log, in that order.
 * sell() writes each sale and its single line into the local store, then calls upload(), which
 * pushes pending sales and clears the log again. Later assertions therefore count only the
 * requests made by the code under test. setManualMode, setActiveCashier and localStatus set the
 * till's preferences and read back its local sale rows.
 */
#pragma once
// The reports against the demo back office: the demo merchant signed in, its database open, and sales
// recorded at the till and uploaded the way the till uploads them.

#include "database/db_helper.h"
#include "platform/session.h"
#include "services/caissier_service.h"
#include "services/upload_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/test_platform.h"
#include "support/test_ui.h"

#include <QDate>

#include <gtest/gtest.h>

// One sale with a single product line, as sell() records it. The defaults give a cash sale of 2 ×
// 3500 CDF by cashier 1, so a test names only the fields it changes.
struct ReportSale {
    QString id;
    qint64 caissierId = 1;
    QString caissierNom = QStringLiteral("Awa");
    QString activityId{};   // empty: outside any activity
    QString currency = QStringLiteral("CDF");
    QString productName = QStringLiteral("Primus 72 cl");
    qint64 quantity = 2;
    double price = 3500;
};

struct ReportFixture {
    static constexpr qint64 kMerchant = BackofficeServer::demoUserId;
    // The activity that setManualMode(true) creates, and the id the scope tests expect in
    // activity_id.
    static inline const QString kActivity = QStringLiteral("ac7e0000-0000-4000-8000-000000000001");

    ReportFixture()
    {
        // The server comes from the shared environment and outlives each fixture, so it is reset
        // first to drop whatever earlier tests left on it.
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        session::storeApiToken(server.signInDemo());
        platform.preferences().setInt(session::kUserIdKey, kMerchant);
        // Opened for the same merchant id stored just above, so the sales written by sell() belong
        // to the signed-in user.
        DBHelper::instance().initForUser(kMerchant);
        // Drops the sign-in request from the server's log, leaving only the requests the test
        // itself causes.
        server.admin("DELETE", QStringLiteral("/__admin/requests"));
    }

    // Zero-pads n to four digits: saleId(7) gives 5a1e0007-0000-4000-8000-000000000000, whose
    // reference is shown as 5A1E0007.
    static QString saleId(int n) { return QStringLiteral("5a1e%1-0000-4000-8000-000000000000").arg(n, 4, 10, QLatin1Char('0')); }

    // Records the sales at the till, today, and uploads them.
    void sell(const std::vector<ReportSale>& sales)
    {
        // Each sale is dated today, one minute after the previous one (10:00, 10:01, 10:02, ...),
        // so list order and first/last sale times are predictable; this holds for at most 60
        // sales.
        int minute = 0;
        for (const ReportSale& sale : sales) {
            // With the defaults, 3500 × 2 = 7000. That figure fills total, amount received and
            // total_ttc, so change is zero and no VAT applies.
            const double total = sale.price * static_cast<double>(sale.quantity);
            SqlRow vente;
            vente.append("id", sale.id);
            // An empty activityId is stored as a default SqlValue rather than an empty string, so
            // the sale sits outside any activity.
            vente.append("activity_id", sale.activityId.isEmpty() ? SqlValue() : SqlValue(sale.activityId));
            vente.append("user_id", kMerchant);
            vente.append("caissier_id", sale.caissierId);
            vente.append("caissier_nom", sale.caissierNom);
            vente.append("total", total);
            vente.append("montant_recu", total);
            vente.append("monnaie", 0.0);
            vente.append("devise_principale_vente", sale.currency);
            vente.append("devise_paiement", sale.currency);
            vente.append("montant_recu_saisi", total);
            vente.append("taux_change_applique", 2850.0);
            vente.append("mode_paiement", "cash");
            vente.append("date_vente", QDate::currentDate().toString("yyyy-MM-dd") +
                                           QStringLiteral("T10:%1:00.000").arg(minute++, 2, 10, QLatin1Char('0')));
            // Stored unsynced, the state a till sale has before the upload() below.
            vente.append("synced", 0);
            vente.append("tva_enabled", 0);
            vente.append("tva_rate", 0.0);
            vente.append("tva_amount", 0.0);
            vente.append("total_ttc", total);
            SqlRow line;
            line.append("vente_id", sale.id);
            line.append("user_id", kMerchant);
            line.append("product_id", 18);
            line.append("nom_produit", sale.productName);
            line.append("prix", sale.price);
            line.append("quantite", sale.quantity);
            line.append("subtotal", total);
            // Each sale is inserted with exactly one line.
            DBHelper::instance().insertVenteWithItems(vente, {line});
        }
        upload();
    }

    // Uploads what the till recorded, then forgets those requests.
    void upload()
    {
        // ASSERT_TRUE in a void helper only returns from upload() on failure; the calling test
        // keeps running, so a failed upload also shows up as later assertion failures.
        ASSERT_TRUE(awaitTask(UploadService::syncPendingSales(UploadHooks{})));
        server.admin("DELETE", QStringLiteral("/__admin/requests"));
    }

    // Switches the activity mode to manual. With withOpenActivity false no activity exists, and
    // the scoped services then stop before sending anything.
    void setManualMode(bool withOpenActivity)
    {
        platform.preferences().setString(QStringLiteral("mode_activite"), QStringLiteral("manuel"));
        if (withOpenActivity)
            DBHelper::instance().createActivity(kMerchant, kActivity);
    }
    // The id is stored as text under the cashier service's keys; the scope tests expect it back as
    // caissier_id.
    void setActiveCashier(qint64 id, const QString& name)
    {
        platform.preferences().setString(CaissierService::kActiveIdKey, QString::number(id));
        platform.preferences().setString(CaissierService::kActiveNameKey, name);
    }

    // Returns the status column of the local sale, or an empty string when the row is absent or
    // the value is not text.
    QString localStatus(const QString& saleId)
    {
        return DBHelper::instance()
            .database()
            .queryValue(QStringLiteral("SELECT status FROM ventes WHERE id = ?"), {saleId})
            .text()
            .value_or(QString());
    }

    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
    TestUi ui;
};
