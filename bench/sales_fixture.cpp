/*
 * Builds the benchmark database once and gives each process a fresh copy of it. store() looks for
 * the cached template named by kTemplateName under the data root. If that file is absent,
 * generateTemplate wipes the folder, points the platform services at it and creates the schema
 * through DBHelper. It then writes every sale, its lines and the activities in one transaction,
 * records a count for each cashier of the open activity, and resets the store. store() then copies
 * the template into the run folder, reinstalls the services there and opens the copy, once per
 * process.
 */
#include "sales_fixture.h"

#include "platform/sqlite_access.h"
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace sales_fixture {

const QString kOpenActivity = QStringLiteral("0f0f0f0f-0000-4000-8000-000000000000");

namespace {

// Bump when the generated data changes, so that a stale cached file is not reused.
const QString kTemplateName = QStringLiteral("sales-200k-v1");

QString dataRoot() { return QStringLiteral(BENCH_DATA_DIR); }
QString databaseUnder(const QString& root)
{
    return root + QStringLiteral("/support/databases/") + DBHelper::fileNameForUser(kUser);
}

void usePlatformUnder(const QString& root)
{
    PlatformServices services;
    services.folders = std::make_shared<FoldersUnder>(root);
    services.sqlite = std::make_shared<SqliteAccess>();
    services.clock = std::make_shared<SystemClock>();
    platform::install(std::move(services));
}

QString activityOfSale(int sale)
{
    // With 5,000 sales per activity, activities run 0 to 39 and only the last is the open one. For
    // example, sale 12,345 falls in activity 2 and gets an id ending in "000000000002", while sale
    // 199,999 falls in activity 39 and gets kOpenActivity.
    const int activity = sale / kSalesPerActivity;
    return activity == kSales / kSalesPerActivity - 1 ? kOpenActivity
                                                      : QStringLiteral("0a0a0a0a-0000-4000-8000-%1").arg(activity, 12, 10, QLatin1Char('0'));
}

QString minuteText(int minute)
{
    // Sale i is dated i minutes after a fixed start, so sale order and date order agree.
    return QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(60LL * minute).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Sale i takes kModes[i % 5], so two sales in five are cash and one in five has a null mode, which
// is written as SQL NULL.
const QStringList kModes = {QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card"),
                            QStringLiteral("cash"), QString()};

void writeSales(SqliteDatabase& db)
{
    auto sale = db.prepare(QStringLiteral(
        "INSERT INTO ventes (id, user_id, caissier_id, caissier_nom, total, montant_recu, monnaie, mode_paiement, "
        "date_vente, synced, tva_enabled, tva_rate, tva_amount, total_ttc, activity_id) "
        "VALUES (?, ?, ?, ?, ?, ?, 0.0, ?, ?, ?, ?, ?, ?, ?, ?)"));
    auto line = db.prepare(QStringLiteral(
        "INSERT INTO vente_items (vente_id, user_id, product_id, nom_produit, prix, quantite, subtotal) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < kSales; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        double total = 0;
        for (int l = 0; l < kLinesPerSale; ++l) {
            // Product ids run from 1 to 300. For example, i = 1 and l = 2 give product 34, price
            // 500 × 15 = 7,500 and quantity 1 + 3 % 3 = 1.
            const int product = (i * 7 + l * 13) % 300 + 1;
            const qint64 quantity = 1 + (i + l) % 3;
            const double price = 500.0 * (1 + product % 20);
            total += price * static_cast<double>(quantity);
            line->bind({id, kUser, product, QStringLiteral("Produit %1").arg(product), price, quantity,
                        price * static_cast<double>(quantity)});
            line->execute();
        }
        // Cashiers cycle 1 to 4. Every third sale carries 16% VAT, and the last kPendingSales
        // sales are written with synced 0.
        const int cashier = 1 + i % kCashiers;
        const bool vat = i % 3 == 0;
        const QString mode = kModes[i % kModes.size()];
        sale->bind({id, kUser, cashier, QStringLiteral("Caissier %1").arg(cashier), total, total,
                    mode.isNull() ? SqlValue() : SqlValue(mode), minuteText(i), i >= kSales - kPendingSales ? 0 : 1,
                    vat ? 1 : 0, vat ? 16.0 : 0.0, vat ? total * 0.16 : 0.0, vat ? total * 1.16 : 0.0,
                    activityOfSale(i)});
        sale->execute();
    }
}

void writeActivities(SqliteDatabase& db)
{
    auto activity = db.prepare(QStringLiteral(
        "INSERT INTO activites (id, user_id, date_debut, date_fin, statut, synced) VALUES (?, ?, ?, ?, ?, ?)"));
    // Each activity's id comes from its first sale, so it matches the sales' activity_id. It
    // starts at that sale's minute and ends at the minute of its last sale. The open activity has
    // no end and synced 0.
    for (int a = 0; a < kSales / kSalesPerActivity; ++a) {
        const QString id = activityOfSale(a * kSalesPerActivity);
        const bool open = id == kOpenActivity;
        activity->bind({id, kUser, minuteText(a * kSalesPerActivity),
                        open ? SqlValue() : SqlValue(minuteText((a + 1) * kSalesPerActivity - 1)),
                        open ? QStringLiteral("ouverte") : QStringLiteral("cloturee"), open ? 0 : 1});
        activity->execute();
    }
}

// Generated through the till's own store, so the file has the till's schema and indexes.
void generateTemplate(const QString& root)
{
    // Any partial earlier template is removed first.
    QDir(root).removeRecursively();
    usePlatformUnder(root);
    DBHelper& store = DBHelper::instance();
    store.initForUser(kUser);
    SqliteDatabase& db = store.database();
    // A single transaction holds the million line rows and 200,000 sales.
    inTransaction(db, [&] {
        writeSales(db);
        writeActivities(db);
    });
    // Every cashier of the open activity counts, so that a closure goes all the way.
    for (const auto& summary : store.getActivityCashierSummaries(kOpenActivity, kUser)) {
        // Each count is the cashier's sales total plus 100.
        store.recordCashierActivityCount(kOpenActivity, summary.caissierId, summary.caissierNom,
                                         QUuid::createUuid().toString(QUuid::WithoutBraces), QStringLiteral("Écart"),
                                         summary.totalVentes + 100, kUser);
    }
    store.reset(); // the last connection's close folds the write-ahead log into the file
}

} // namespace

// The run copy lives beside the template, under the same data root.
QString runRoot() { return dataRoot() + QStringLiteral("/run"); }

DBHelper& store()
{
    // This runs once per process. Only the template database file is checked, so deleting it is
    // what forces regeneration.
    static DBHelper* ready = [] {
        const QString templateRoot = dataRoot() + QLatin1Char('/') + kTemplateName;
        if (!QFile::exists(databaseUnder(templateRoot)))
            generateTemplate(templateRoot);
        // Each process starts from a fresh copy, so what the benchmarks write never reaches the
        // template.
        QDir(runRoot()).removeRecursively();
        QDir().mkpath(QFileInfo(databaseUnder(runRoot())).absolutePath());
        QFile::copy(databaseUnder(templateRoot), databaseUnder(runRoot()));
        // The platform services are reinstalled under the run folder, since generateTemplate may
        // have left them pointing at the template.
        usePlatformUnder(runRoot());
        DBHelper::instance().initForUser(kUser);
        return &DBHelper::instance();
    }();
    return *ready;
}

} // namespace sales_fixture
