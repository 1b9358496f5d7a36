#pragma once
// DBHelper: the one store object of the till. It owns the open connection to the signed-in merchant's
// database ("brindovel_user_<id>.db" under "databases" in the application-support folder) and every
// query on it. Each merchant who signs in on this machine has a file of its own; the others are never
// touched.
//
// The operations are split by concern over several files:
//   db_helper_schema.cpp      the file, its schema (version 11) and the upgrades of older files
//   db_helper_catalogue.cpp   products, cashiers, currency and activity settings
//   db_helper_sales.cpp       sales, their lines and their upload state
//   db_helper_activities.cpp  activities (shifts) and the cashiers' counts
//   db_helper_activity_closure.cpp  closing an activity
//   db_helper_activity_views.cpp    what the closure screen, its report and the history read

#include "database/activity_records.h"
#include "platform/sqlite_database.h"
#include "models/product_model.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <vector>

class DBHelper {
public:
    static constexpr int kSchemaVersion = 11;

    static DBHelper& instance();

    // --- The file (db_helper_schema.cpp) ---------------------------------------------------------

    // Selects the merchant and opens (creating or upgrading) its file; closes any other file first.
    void initForUser(qint64 userId);
    // The open database; reopens the current merchant's file when it was closed. Fails with
    // "❌ User non initialisé !" before the first initForUser.
    SqliteDatabase& database();
    // Closes the open file, if any; the current merchant is kept.
    void closeDB();

    // Back to the state of a new process: no merchant, no open file.
    void reset();

    std::optional<qint64> currentUserId() const { return currentUserId_; }
    bool isOpen() const { return db_ != nullptr; }

    static QString fileNameForUser(qint64 userId);
    // The application-support folder joined with "databases", created when missing.
    static QString getReliableDatabasesPath();

    // Schema steps, public for the tests that build old files and upgrade them.
    static void createDB(SqliteDatabase& db, int version);
    static void onUpgrade(SqliteDatabase& db, int oldVersion, int newVersion);
    static bool columnExists(SqliteDatabase& db, const QString& table, const QString& column);
    static void addColumnIfMissing(SqliteDatabase& db, const QString& table, const QString& column,
                                   const QString& definition);

    // --- Catalogue, cashiers and settings (db_helper_catalogue.cpp) -------------------------------

    // The catalogue download is the only writer of these tables.
    static constexpr int kProductLookupGroupSize = 500;

    // The merchant's products, newest "date_ajout" first.
    std::vector<ProductModel> getProducts(qint64 userId);
    // The same products with only what the till sells from: id, name, category, sale price, stock,
    // pictures and merchant. The purchase price, alert threshold, description and date added stay
    // empty: nothing on the till reads them, and leaving them out keeps a catalogue of 100,000 products
    // some 15 MB smaller and quicker to read at every start.
    std::vector<ProductModel> getProductsForSale(qint64 userId);
    // Upserts all products in one transaction. A product whose image path is unchanged keeps the cached
    // file already recorded; a changed path records the product's own and deletes the old file once the
    // rows are committed (unless a row still refers to it).
    void insertProducts(const std::vector<ProductModel>& products);
    // Deletes the product and, once the deletion is committed, its cached image file.
    void deleteProductLocal(qint64 productId);
    // The same for several products, in one transaction.
    void deleteProductsLocal(const std::vector<qint64>& productIds);
    // Replaces the merchant's cashier list with `caissiers` (a JSON list of objects with "id", "nom",
    // "pin_salt", "pin_hash", "actif"), all or nothing. Only "actif" = integer 1 or true is active.
    void replaceCaissiers(qint64 userId, const nlohmann::json& caissiers);
    // The merchant's active cashiers (actif = 1), every column, by name.
    SqlRows getActiveCaissiers(qint64 userId);
    // The first active cashier of that exact name the store returns, or none.
    std::optional<SqlRow> getCaissierByNom(qint64 userId, const QString& nom);
    // Whether the merchant has at least one active cashier.
    bool hasCaissiers(qint64 userId);
    // Validated upserts: InvalidArgument "Devise non prise en charge : <code>", "Le taux de change doit
    // être positif.", "Mode d’activité non pris en charge : <mode>". Without an update time, now.
    void saveCurrencySettings(const QString& currencyCode, const std::optional<QString>& updatedAt, qint64 userId,
                              double usdExchangeRate);
    std::optional<SqlRow> getCurrencySettings(qint64 userId);
    void saveActivitySettings(const QString& mode, const std::optional<QString>& updatedAt, qint64 userId);
    // The activity mode last downloaded for the merchant ("automatique" or "manuel"); none before the
    // first download that brought one. Kept in the merchant's file, it outlives sign-out.
    std::optional<QString> getActivityMode(qint64 userId);


    // --- Sales (db_helper_sales.cpp) --------------------------------------------------------------

    // A sale or a line is given as a map of column name to value, in the column's own storage class.
    // Names must be columns of the table (InvalidArgument otherwise); values are always bound.

    // Records a sale in one transaction. The first completed sale of an open activity moves that
    // activity's start to the sale's date. A sale id that already exists fails and writes nothing.
    void insertVente(const SqlRow& vente);
    // One plain insert into vente_items; returns the new line id.
    qint64 insertVenteItem(const SqlRow& item);
    // The sale and all its lines in one transaction, with the rules of insertVente: all or nothing, so a
    // sale is never left without the lines its upload needs. Returns the new line ids in order.
    std::vector<qint64> insertVenteWithItems(const SqlRow& vente, const SqlRows& items);
    // The lines of one sale of one merchant, in line id order.
    SqlRows getVenteItems(const QString& venteId, qint64 userId);
    // Every sale not yet accepted by the back office (all merchants), in storage order.
    SqlRows getUnsyncedVentes();
    void markVenteAsSynced(const QString& venteId);
    // Flags the sales of an accepted upload batch in one transaction, committed without waiting for the
    // disk: a power cut may lose the last flags (those sales are sent again), never a sale.
    void markVentesAsSynced(const QStringList& venteIds);
    // Sales not yet accepted by the back office, cancelled ones included.
    qint64 getUnsyncedCount();
    // "completed" or "cancelled" (trimmed, any case); anything else is refused with InvalidArgument.
    void updateVenteStatus(const QString& venteId, const QString& status);
    // Closed activities still to upload (the activity or one of its counts unflagged), oldest closure
    // first, at most 100, each with its count records in count order.
    std::vector<UnsyncedActivity> getUnsyncedActivities();
    // Flags a closed activity and all its count records as uploaded, in one transaction.
    void markActivityAsSynced(const QString& activityId, qint64 userId);

    // --- Activities and cashier counts (db_helper_activities.cpp) ---------------------------------

    // The merchant's open activity (the latest started when several are open), or none.
    std::optional<SqlRow> getOpenActivity(qint64 userId);
    // The open activity, or a new one with `newActivityId` when none is open.
    SqlRow ensureOpenActivity(qint64 userId, const QString& newActivityId);
    // Writes a new open activity starting now; returns the row as written.
    SqlRow createActivity(qint64 userId, const QString& activityId);
    // Records or replaces a cashier's count for an open activity, with that cashier's current figures.
    // Refusals (AppError / InvalidArgument) write nothing.
    void recordCashierActivityCount(const QString& activityId, std::optional<qint64> caissierId,
                                    const QString& caissierNom, const QString& newRecordId,
                                    const std::optional<QString>& justification, double countedAmount,
                                    qint64 userId);
    // The same, refused unless the cashier is the active one: nobody edits another cashier's count.
    void saveMyActivityCashierCount(const QString& activityId, std::optional<qint64> caissierId,
                                    std::optional<qint64> activeCaissierId, const QString& caissierNom,
                                    const QString& newRecordId, double countedAmount,
                                    const std::optional<QString>& justification, qint64 userId);
    std::optional<SqlRow> getCashierActivityClosure(const QString& activityId, qint64 caissierId,
                                                    qint64 userId);
    // One summary per cashier who sold in the activity, the first to sell first, with the live
    // difference between the saved count and the current turnover.
    std::vector<ActivityCashierSummary> getActivityCashierSummaries(const QString& activityId,
                                                                    qint64 userId);
    // Closes an open activity once every cashier who sold has counted; freezes its totals.
    void closeActivity(const QString& activityId);

    // --- What the activity screens read (db_helper_activity_views.cpp) ---------------------------

    // The merchant's activity `activityId` in any state, or none.
    std::optional<SqlRow> getActivity(const QString& activityId, qint64 userId);
    // The activity's completed sales by payment mode, and the articles they sold.
    ActivityFigures getActivityFigures(const QString& activityId, qint64 userId);
    // Quantity sold of each product name over the activity's completed sales, largest first.
    std::vector<ActivityProductQuantity> getActivityProductQuantities(const QString& activityId, qint64 userId);
    // The merchant's closed activities, newest closed first (by end, then start), each with the
    // turnover of all its sales and its count records. No limit: a merchant looks back as far as needed.
    std::vector<ClosedActivity> getClosedActivities(qint64 userId);

private:
    DBHelper() = default;
    // Deletes the files no product row refers to any more, inside the picture folder only.
    void removeUnusedPictures(const QStringList& paths);
    std::shared_ptr<SqliteDatabase> initDB(const QString& fileName);

    std::optional<qint64> currentUserId_;
    std::shared_ptr<SqliteDatabase> db_;
};
