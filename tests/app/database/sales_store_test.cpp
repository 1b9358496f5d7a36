// The sales store: recording sales and their lines, the first sale moving its activity's start, the
// pending sales and activities the uploads read and flag, and the status change of a cancellation.

#include "ledger_fixture.h"

#include <QDir>

namespace {

const QString kActivity = QStringLiteral("a1111111-1111-4111-8111-111111111111");
// kOpenedAt is the start the tests expect createActivity to give kActivity. kSaleDate is the value
// that start takes when a sale moves it.
const QString kOpenedAt = QStringLiteral("2025-03-05T09:07:03.120");
const QString kSaleDate = QStringLiteral("2025-03-05T11:30:00.250");

class SalesStoreTest : public LedgerTest {
protected:
    // Both helpers dereference text() without a check, so the row must exist and the column must
    // hold text.
    QString activityStart() { return *rowOf(QStringLiteral("activites"), kActivity)[QStringLiteral("date_debut")].text(); }
    QString statusOf(const QString& saleId) { return *rowOf(QStringLiteral("ventes"), saleId)[QStringLiteral("status")].text(); }
};

// One scenario: the sales already in the activity, whether the activity is closed first, and
// whether the new sale should move its start.
struct FirstSaleCase {
    const char* name;
    std::vector<std::pair<qint64, QString>> earlierSales; // user and status of sales already in the activity
    bool activityClosed;
    bool expectMoved;
};

} // namespace

TEST_F(SalesStoreTest, FirstCompletedSaleMovesTheStartOfItsOpenActivity)
{
    // Only earlier sales of the same merchant that are completed, in any letter case, stop the new
    // sale from counting as first. Cancelled sales and a sale of user 8 leave it first, and a
    // closed activity is never moved.
    const std::vector<FirstSaleCase> cases = {
        {"first sale", {}, false, true},
        {"second sale", {{kUser, QStringLiteral("completed")}}, false, false},
        {"status read in any case", {{kUser, QStringLiteral("COMPLETED")}}, false, false},
        {"every earlier sale cancelled", {{kUser, QStringLiteral("cancelled")}, {kUser, QStringLiteral("cancelled")}}, false, true},
        {"earlier sale of another merchant", {{8, QStringLiteral("completed")}}, false, true},
        {"closed activity", {}, true, false},
    };
    for (const FirstSaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied in each round so that no sale or activity from the previous case
        // remains. createActivity then writes a fresh open activity.
        db().execute(QStringLiteral("DELETE FROM ventes"));
        db().execute(QStringLiteral("DELETE FROM activites"));
        store.createActivity(kUser, kActivity);
        int n = 0;
        for (const auto& [userId, status] : c.earlierSales) {
            // ++n gives each earlier sale its own id, earlier-1, earlier-2 and so on.
            const SqlRow earlier = saleRow({.id = QStringLiteral("earlier-%1").arg(++n), .activityId = kActivity,
                                            .status = status, .userId = userId});
            // Written beside the store so that the earlier sales leave the start where it was.
            QStringList names, marks;
            SqlParams values;
            for (const auto& [column, value] : earlier.columns()) {
                names << column;
                marks << QStringLiteral("?");
                values.push_back(value);
            }
            // Names and placeholders are joined in the same order as the values pushed. For
            // example, three columns give (a,b,c) VALUES (?,?,?).
            db().execute(QStringLiteral("INSERT INTO ventes (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), values);
        }
        // Closed directly in SQL, after the earlier sales and before the new sale arrives.
        if (c.activityClosed)
            db().execute(QStringLiteral("UPDATE activites SET statut = 'cloturee'"));

        // The new sale has no status, so it takes the column's default.
        store.insertVente(saleRow({.id = QStringLiteral("new-sale"), .activityId = kActivity, .date = kSaleDate}));

        EXPECT_EQ(activityStart(), c.expectMoved ? kSaleDate : kOpenedAt);
    }
}

// Two variants are tried: activity_id as NULL (s1) and as empty text (s2). s2 is copied from a
// built row with only activity_id replaced. The activity row is compared whole, as JSON, before
// and after.
TEST_F(SalesStoreTest, SaleWithoutActivityLeavesActivitiesAlone)
{
    store.createActivity(kUser, kActivity);
    const SqlRow before = rowOf(QStringLiteral("activites"), kActivity);

    store.insertVente(saleRow({.id = QStringLiteral("s1"), .date = kSaleDate}));
    SqlRow emptyActivity = saleRow({.id = QStringLiteral("s2"), .date = kSaleDate});
    SqlRow withEmptyText;
    for (const auto& [column, value] : emptyActivity.columns())
        withEmptyText.append(column, column == QLatin1String("activity_id") ? SqlValue(QString()) : value);
    store.insertVente(withEmptyText);

    EXPECT_EQ(rowOf(QStringLiteral("activites"), kActivity).toJson(), before.toJson());
    EXPECT_EQ(countOf(QStringLiteral("ventes")), 2);
}

// The second insert reuses id "dup". The test expects SqliteError, and expects the start move, the
// total 900 and the new date to leave no trace, so the start must move only together with a
// successful insert.
TEST_F(SalesStoreTest, DuplicateSaleIdFailsAndChangesNothing)
{
    store.createActivity(kUser, kActivity);
    // The sale already there is cancelled, so the new one would be the activity's first completed sale.
    store.insertVente(saleRow({.id = QStringLiteral("dup"), .activityId = kActivity, .total = 500,
                               .status = QStringLiteral("cancelled")}));
    const QString startBefore = activityStart();

    EXPECT_THROW(store.insertVente(saleRow({.id = QStringLiteral("dup"), .activityId = kActivity, .total = 900,
                                            .date = kSaleDate})),
                 SqliteError);

    EXPECT_EQ(activityStart(), startBefore);
    EXPECT_EQ(countOf(QStringLiteral("ventes")), 1);
    EXPECT_EQ(rowOf(QStringLiteral("ventes"), QStringLiteral("dup"))[QStringLiteral("total")], SqlValue(500.0));
    EXPECT_EQ(statusOf(QStringLiteral("dup")), QStringLiteral("cancelled"));
}

TEST_F(SalesStoreTest, SaleWithLinesIsRecordedWhole)
{
    store.createActivity(kUser, kActivity);
    const SqlRow sale = saleRow({.id = QStringLiteral("s1"), .activityId = kActivity, .date = kSaleDate});

    // The test expects one id per line, in the order given, growing from the first line to the
    // second.
    const std::vector<qint64> ids = store.insertVenteWithItems(
        sale, {lineRow(QStringLiteral("s1"), 10, 2, 250.0), lineRow(QStringLiteral("s1"), 11, 1, 500.0)});

    ASSERT_EQ(ids.size(), 2u);
    EXPECT_LT(ids[0], ids[1]);
    const SqlRows lines = store.getVenteItems(QStringLiteral("s1"), kUser);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][QStringLiteral("id")], SqlValue(ids[0]));
    EXPECT_EQ(lines[0][QStringLiteral("product_id")], SqlValue(10));
    EXPECT_EQ(lines[0][QStringLiteral("quantite")], SqlValue(2));
    // 2 × 250.0, as lineRow computes it.
    EXPECT_EQ(lines[0][QStringLiteral("subtotal")], SqlValue(500.0));
    EXPECT_EQ(activityStart(), kSaleDate);
}

// Each call fails differently: an id clash raised by SQLite, and an unknown column refused with
// InvalidArgument. After both, ventes is empty, only the unrelated line remains, and the start is
// unmoved. The sale, its lines and the start move are therefore kept or dropped together.
TEST_F(SalesStoreTest, SaleWithLinesLeavesNothingWhenALineFails)
{
    store.createActivity(kUser, kActivity);
    // A line of another sale takes this id, so giving clashingLine the same id breaks the primary
    // key.
    const qint64 takenId = store.insertVenteItem(lineRow(QStringLiteral("other"), 1, 1, 10.0));
    SqlRow clashingLine = lineRow(QStringLiteral("s1"), 11, 1, 500.0);
    clashingLine.append(QStringLiteral("id"), takenId);
    SqlRow unknownColumn = lineRow(QStringLiteral("s1"), 12, 1, 5.0);
    unknownColumn.append(QStringLiteral("remise"), 1.0);
    const SqlRow sale = saleRow({.id = QStringLiteral("s1"), .activityId = kActivity, .date = kSaleDate});

    EXPECT_THROW(store.insertVenteWithItems(sale, {lineRow(QStringLiteral("s1"), 10, 2, 250.0), clashingLine}),
                 SqliteError);
    EXPECT_THROW(store.insertVenteWithItems(sale, {lineRow(QStringLiteral("s1"), 10, 2, 250.0), unknownColumn}),
                 InvalidArgument);

    EXPECT_EQ(countOf(QStringLiteral("ventes")), 0);
    EXPECT_EQ(countOf(QStringLiteral("vente_items")), 1);
    EXPECT_EQ(activityStart(), kOpenedAt);
}

TEST_F(SalesStoreTest, NamesThatAreNotColumnsNeverReachTheStatement)
{
    SqlRow sale = saleRow({.id = QStringLiteral("s1")});
    // A column name carrying SQL text. The test expects InvalidArgument naming the table, and no
    // row written.
    sale.append(QStringLiteral("total) VALUES (1); DROP TABLE ventes; --"), 1);

    try {
        store.insertVente(sale);
        FAIL() << "accepted a name that is not a column";
    } catch (const InvalidArgument& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Colonne inconnue dans la table ventes")));
    }
    EXPECT_EQ(countOf(QStringLiteral("ventes")), 0);
}

TEST_F(SalesStoreTest, PendingSalesAreReadCountedAndFlagged)
{
    store.insertVente(saleRow({.id = QStringLiteral("s1")}));
    store.insertVente(saleRow({.id = QStringLiteral("s2")}));
    // Belongs to user 8, yet it is still counted and listed below, so the pending queries do not
    // filter on the merchant.
    store.insertVente(saleRow({.id = QStringLiteral("s3"), .userId = 8}));
    store.updateVenteStatus(QStringLiteral("s2"), QStringLiteral("cancelled"));

    EXPECT_EQ(store.getUnsyncedCount(), 3); // the cancelled sale is still to upload
    const SqlRows pending = store.getUnsyncedVentes();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0][QStringLiteral("id")], SqlValue("s1"));
    EXPECT_EQ(pending[2][QStringLiteral("id")], SqlValue("s3"));
    // Exact storage classes, as the upload embeds them.
    EXPECT_TRUE(pending[0][QStringLiteral("total")].isReal());
    EXPECT_TRUE(pending[0][QStringLiteral("synced")].isInteger());
    EXPECT_TRUE(pending[0][QStringLiteral("activity_id")].isNull());
    EXPECT_EQ(pending[0][QStringLiteral("status")], SqlValue("completed"));
    // total is stored as REAL, so the JSON dump keeps the decimal point: "1000.0", not "1000".
    EXPECT_EQ(pending[0].toJson()["total"].dump(), "1000.0");

    store.markVenteAsSynced(QStringLiteral("s1"));
    EXPECT_EQ(store.getUnsyncedCount(), 2);
    ASSERT_EQ(store.getUnsyncedVentes().size(), 2u);
    // With s1 flagged, the next pending sale in insertion order is s2.
    EXPECT_EQ(store.getUnsyncedVentes()[0][QStringLiteral("id")], SqlValue("s2"));
}

// The flags of an upload batch commit without waiting for the disk; the sales recorded after them
// must still wait for it, whether the flags were written or refused.
TEST_F(SalesStoreTest, BatchFlagsGiveTheConnectionBackWaitingForTheDisk)
{
    store.insertVente(saleRow({.id = QStringLiteral("s1")}));
    store.insertVente(saleRow({.id = QStringLiteral("s2")}));
    const auto synchronous = [&] { return db().queryValue(QStringLiteral("PRAGMA synchronous")).integer(); };
    ASSERT_EQ(synchronous(), 2) << "sales commit with synchronous FULL";

    store.markVentesAsSynced({QStringLiteral("s1")});
    EXPECT_EQ(store.getUnsyncedCount(), 1);
    EXPECT_EQ(synchronous(), 2);

    // A temporary trigger on this connection aborts every update of synced. It forces
    // markVentesAsSynced down its failure path, where the setting must still end at 2.
    db().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_flags BEFORE UPDATE OF synced ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    EXPECT_THROW(store.markVentesAsSynced({QStringLiteral("s2")}), SqliteError);
    EXPECT_EQ(store.getUnsyncedCount(), 1);
    EXPECT_EQ(synchronous(), 2);
}

TEST_F(SalesStoreTest, LinesAreReadPerSaleAndMerchantInLineOrder)
{
    store.insertVenteItem(lineRow(QStringLiteral("s1"), 3, 1, 10.0));
    store.insertVenteItem(lineRow(QStringLiteral("s2"), 4, 1, 10.0));
    // Same sale, other merchant: left out of the result.
    store.insertVenteItem(lineRow(QStringLiteral("s1"), 5, 1, 10.0, 8));
    store.insertVenteItem(lineRow(QStringLiteral("s1"), 1, 1, 10.0));

    const SqlRows lines = store.getVenteItems(QStringLiteral("s1"), kUser);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0][QStringLiteral("product_id")], SqlValue(3));
    // Product 3 comes before product 1, so lines are ordered as inserted, not by product.
    EXPECT_EQ(lines[1][QStringLiteral("product_id")], SqlValue(1));
}

TEST_F(SalesStoreTest, StatusChangeAcceptsOnlyCompletedOrCancelled)
{
    store.insertVente(saleRow({.id = QStringLiteral("s1")}));
    // Given values are trimmed and lower-cased before the check. For example, " Cancelled " is
    // stored as "cancelled".
    const std::vector<std::pair<QString, QString>> accepted = {
        {QStringLiteral(" Cancelled "), QStringLiteral("cancelled")},
        {QStringLiteral("COMPLETED"), QStringLiteral("completed")},
        {QStringLiteral("cancelled"), QStringLiteral("cancelled")},
    };
    for (const auto& [given, stored] : accepted) {
        store.updateVenteStatus(QStringLiteral("s1"), given);
        EXPECT_EQ(statusOf(QStringLiteral("s1")), stored) << given.toStdString();
    }
    // "cancel" is refused even though it starts "cancelled", so only whole values match. Each
    // refusal's message ends with the raw value, and the status stays at the last accepted one,
    // "cancelled".
    for (const QString& refused : {QStringLiteral("refunded"), QStringLiteral(""), QStringLiteral("cancel")}) {
        try {
            store.updateVenteStatus(QStringLiteral("s1"), refused);
            ADD_FAILURE() << "accepted " << refused.toStdString();
        } catch (const InvalidArgument& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Statut de vente non pris en charge : ") + refused);
        }
        EXPECT_EQ(statusOf(QStringLiteral("s1")), QStringLiteral("cancelled"));
    }
}

TEST_F(SalesStoreTest, ClosedActivitiesToUploadIncludeThoseWithAnUnflaggedCount)
{
    qint64 nextCashier = 0;
    // Each count gets a new caissier_id, because the schema refuses a second count sharing an
    // activity, user and cashier.
    auto writeCount = [&](const QString& id, const QString& activityId, const QString& date, int synced,
                          qint64 userId = kUser) {
        db().execute(QStringLiteral("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, "
                                    "caissier_nom, date_cloture, especes_comptees, synced) VALUES (?, ?, ?, ?, 'Awa', ?, 1500.0, ?)"),
                     {id, activityId, userId, ++nextCashier, date, synced});
    };
    // The expected outcomes are: A is closed and unflagged; B is flagged but has an unflagged
    // count, so it is included; C and all its counts are flagged; D is open; E's only unflagged
    // count belongs to user 8. Only B and A are expected, oldest closure first.
    writeActivity(QStringLiteral("A"), QStringLiteral("cloturee"), QStringLiteral("2025-03-03T20:00:00.000"));
    writeActivity(QStringLiteral("B"), QStringLiteral("cloturee"), QStringLiteral("2025-03-01T20:00:00.000"), 1);
    writeCount(QStringLiteral("b-late"), QStringLiteral("B"), QStringLiteral("2025-03-01T19:00:00.000"), 0);
    writeCount(QStringLiteral("b-early-1"), QStringLiteral("B"), QStringLiteral("2025-03-01T18:00:00.000"), 1);
    writeActivity(QStringLiteral("C"), QStringLiteral("cloturee"), QStringLiteral("2025-03-02T20:00:00.000"), 1);
    writeCount(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("2025-03-02T19:00:00.000"), 1);
    writeActivity(QStringLiteral("D"), QStringLiteral("ouverte"));
    writeActivity(QStringLiteral("E"), QStringLiteral("cloturee"), QStringLiteral("2025-03-02T21:00:00.000"), 1);
    writeCount(QStringLiteral("e-other"), QStringLiteral("E"), QStringLiteral("2025-03-02T19:00:00.000"), 0, 8);

    const std::vector<UnsyncedActivity> pending = store.getUnsyncedActivities();

    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].activite[QStringLiteral("id")], SqlValue("B"));
    EXPECT_EQ(pending[1].activite[QStringLiteral("id")], SqlValue("A"));
    ASSERT_EQ(pending[0].clotures.size(), 2u);
    // B's counts come in order of date_cloture: 18:00 before 19:00, even though b-late was written
    // first.
    EXPECT_EQ(pending[0].clotures[0][QStringLiteral("id")], SqlValue("b-early-1"));
    const nlohmann::ordered_json element = pending[0].toJson();
    EXPECT_EQ(element.begin().key(), "activite");
    EXPECT_EQ(element["activite"]["synced"], 1);
    // The column default 0 is REAL, so it is dumped as "0.0".
    EXPECT_EQ(element["activite"]["total_theorique"].dump(), "0.0");
    EXPECT_EQ(element["clotures"][1]["especes_comptees"].dump(), "1500.0");

    // Flagging B must also flag its counts (b-late ends at 1). Flagging the open D must leave it
    // at 0.
    store.markActivityAsSynced(QStringLiteral("B"), kUser);
    store.markActivityAsSynced(QStringLiteral("A"), kUser);
    store.markActivityAsSynced(QStringLiteral("D"), kUser);
    EXPECT_TRUE(store.getUnsyncedActivities().empty());
    EXPECT_EQ(rowOf(QStringLiteral("activite_caissier_clotures"), QStringLiteral("b-late"))[QStringLiteral("synced")], SqlValue(1));
    EXPECT_EQ(rowOf(QStringLiteral("activites"), QStringLiteral("D"))[QStringLiteral("synced")], SqlValue(0));
}

TEST_F(SalesStoreTest, AtMostHundredActivitiesAreReadOldestClosureFirst)
{
    // Activities are written newest first (104 down to 0), so insertion order runs against closure
    // order. Each index, zero-padded to three digits, gives both the id and the closing
    // milliseconds. For example, i = 7 gives act-007, closed at 00:00:00.007. Of the 105
    // activities, only act-000 to act-099 are expected back.
    for (int i = 104; i >= 0; --i)
        writeActivity(QStringLiteral("act-%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("cloturee"),
                      QStringLiteral("2025-01-01T00:00:00.%1").arg(i, 3, 10, QLatin1Char('0')));

    const std::vector<UnsyncedActivity> pending = store.getUnsyncedActivities();

    ASSERT_EQ(pending.size(), 100u);
    EXPECT_EQ(pending.front().activite[QStringLiteral("id")], SqlValue("act-000"));
    EXPECT_EQ(pending.back().activite[QStringLiteral("id")], SqlValue("act-099"));
}

TEST(SalesStoreIndexesTest, FileFromAnEarlierInstallationGainsTheIndexesWhenOpened)
{
    TestPlatform platform;
    // The file is put where DBHelper itself will look for user 5.
    const QString path = QDir(DBHelper::getReliableDatabasesPath()).filePath(DBHelper::fileNameForUser(5));
    {
        SqliteDatabase old(path);
        // The file is created at the current version through createDB directly, not through
        // initForUser. Opening it afterwards must add the four idx_ indexes, keep the version and
        // keep the pending sale.
        DBHelper::createDB(old, DBHelper::kSchemaVersion);
        old.setUserVersion(DBHelper::kSchemaVersion);
        old.execute(QStringLiteral("INSERT INTO ventes (id, user_id, synced) VALUES ('old', 5, 0)"));
    }

    DBHelper::instance().initForUser(5);

    SqliteDatabase& db = DBHelper::instance().database();
    QStringList indexes;
    for (const SqlRow& row : db.query(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name")))
        indexes << *row[QStringLiteral("name")].text();
    EXPECT_EQ(indexes, QStringList({QStringLiteral("idx_produits_newest"), QStringLiteral("idx_vente_items_vente"),
                                    QStringLiteral("idx_ventes_activity"), QStringLiteral("idx_ventes_pending")}));
    EXPECT_EQ(db.userVersion(), DBHelper::kSchemaVersion);
    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 1);
}
