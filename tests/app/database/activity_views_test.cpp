// What the activity screens read: the closure screen's figures by payment mode, the product quantities
// of the activity report, and the closed activities of the history.

#include "ledger_fixture.h"

namespace {

const QString kActivity = QStringLiteral("a1111111-1111-4111-8111-111111111111");

// Fixture on top of LedgerTest that numbers its own sales and closure counts, so each test can add
// rows without choosing ids.
class ActivityViewsTest : public LedgerTest {
protected:
    // A sale of `activityId` with one line per (product, quantity).
    void sell(SaleSpec spec, const std::vector<std::pair<qint64, qint64>>& lines = {})
    {
        // Pre-incrementing gives ids sale-1, sale-2 and so on, so no two sales of one test
        // collide, whatever id the caller put in the spec.
        spec.id = QStringLiteral("sale-%1").arg(++saleNumber_);
        // An empty activityId means the test's main activity. Tests that pass another id place the
        // sale outside the figures being read.
        if (spec.activityId.isEmpty())
            spec.activityId = kActivity;
        SqlRows items;
        for (const auto& [product, quantity] : lines)
            items.push_back(lineRow(spec.id, product, quantity, 100, spec.userId));
        store.insertVenteWithItems(saleRow(spec), items);
    }

    void writeCount(const QString& id, const QString& activityId, const QString& date, qint64 userId = kUser)
    {
        // Inserts one cashier closure directly. Only id, activity, user and date vary; caissier_id
        // just counts up so rows stay distinct.
        db().execute(QStringLiteral("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, "
                                    "caissier_nom, date_cloture) VALUES (?, ?, ?, ?, 'Awa', ?)"),
                     {id, activityId, userId, ++countNumber_, date});
    }

private:
    // Per-test counter behind the sale ids.
    int saleNumber_ = 0;
    // Per-test counter behind caissier_id.
    int countNumber_ = 0;
};

} // namespace

// Only completed sales of this activity and user count. The cancelled sale, user 8's sale and the
// sale of activity other are all left out, which gives 10 mode sales plus the TVA sale, 11 in all.
TEST_F(ActivityViewsTest, FiguresSplitCompletedSalesByTheClosureModeLists)
{
    writeActivity(kActivity, QStringLiteral("ouverte"));
    struct Sale {
        std::optional<QString> mode;
        double total;
    };
    // Distinct powers of two, so every sum says which sales it took.
    const std::vector<Sale> sales = {
        {QStringLiteral("cash"), 1},         {std::nullopt, 2},
        {QStringLiteral("Chèque"), 4},       {QStringLiteral(" card "), 8},   // untrimmed: cash here
        {QStringLiteral("CARD"), 16},        {QStringLiteral("bank_card"), 32},
        {QStringLiteral("mobilemoney"), 64}, {QStringLiteral("electronique"), 128},
        {QStringLiteral("electronic"), 256}, {QStringLiteral("mobile-money"), 512}, // in neither row
    };
    // Each mode sale has one line of product 1, quantity 2, so the ten of them add 20 articles.
    for (const Sale& sale : sales)
        sell({.total = sale.total, .mode = sale.mode}, {{1, 2}});
    // A TVA sale counts at its totalTtc: 2048, not 1024. Its default mode lands in the cash row,
    // and its lines add 5 + 1 articles.
    sell({.total = 1024, .tva = true, .totalTtc = 2048.0}, {{2, 5}, {1, 1}});
    sell({.total = 4096, .status = QStringLiteral("cancelled")}, {{3, 100}});
    sell({.total = 8192, .userId = 8}, {{3, 100}});
    sell({.activityId = QStringLiteral("other"), .total = 8192}, {{3, 100}});

    const ActivityFigures figures = store.getActivityFigures(kActivity, kUser);

    EXPECT_EQ(figures.nombreVentes, 11);
    // 1023 is the ten mode sales (1 through 512), plus the TVA sale's 2048.
    EXPECT_EQ(figures.chiffreAffaires, 1023 + 2048);
    EXPECT_EQ(figures.nombreEspeces, 5);
    // Cash takes cash, no mode, Chèque, the untrimmed " card " and the TVA sale. Matching is
    // case-insensitive for CARD but does not trim spaces.
    EXPECT_EQ(figures.totalEspeces, 1 + 2 + 4 + 8 + 2048);
    EXPECT_EQ(figures.nombreCarte, 4);
    // 16 + 32 + 64 + 128 is CARD, bank_card, mobilemoney and electronique. electronic (256) and
    // mobile-money (512) appear in neither total.
    EXPECT_EQ(figures.totalCarte, 16 + 32 + 64 + 128);
    EXPECT_EQ(figures.articlesVendus, 10 * 2 + 6);

    // An unknown activity yields all-zero figures rather than an error.
    const ActivityFigures empty = store.getActivityFigures(QStringLiteral("none"), kUser);
    EXPECT_EQ(empty.nombreVentes, 0);
    EXPECT_EQ(empty.chiffreAffaires, 0);
    EXPECT_EQ(empty.totalCarte, 0);
    EXPECT_EQ(empty.articlesVendus, 0);
}

TEST_F(ActivityViewsTest, ProductQuantitiesOfCompletedSalesLargestFirst)
{
    writeActivity(kActivity, QStringLiteral("ouverte"));
    // Product 1 totals 2 + 3 = 5, product 2 totals 7, and product 3 gets 5 here.
    sell({}, {{1, 2}, {2, 7}});
    sell({}, {{1, 3}, {3, 5}});
    // The cancelled sale's 50 and user 8's 50 must not reach product 3, or it would lead with 105.
    sell({.status = QStringLiteral("cancelled")}, {{3, 50}});
    sell({.userId = 8}, {{3, 50}});

    const std::vector<ActivityProductQuantity> quantities = store.getActivityProductQuantities(kActivity, kUser);

    ASSERT_EQ(quantities.size(), 3u);
    EXPECT_EQ(quantities[0].nom, QStringLiteral("Produit 2"));
    EXPECT_EQ(quantities[0].quantite, SqlValue(7));
    EXPECT_EQ(quantities[1].nom, QStringLiteral("Produit 1")); // 5, before Produit 3's 5 by name
    EXPECT_EQ(quantities[1].quantite, SqlValue(5));
    EXPECT_EQ(quantities[2].nom, QStringLiteral("Produit 3"));
}

// Closed activities sort by closing date, newest first. Open activities and other merchants'
// activities are left out.
TEST_F(ActivityViewsTest, ClosedActivitiesNewestClosedFirstWithCompletedSalesAndCountsInOrder)
{
    const QString older = QStringLiteral("older");
    const QString newer = QStringLiteral("newer");
    const QString sameEndLaterStart = QStringLiteral("same-end-later-start");
    writeActivity(older, QStringLiteral("cloturee"), QStringLiteral("2025-03-02T20:00:00.000"));
    writeActivity(newer, QStringLiteral("cloturee"), QStringLiteral("2025-03-04T20:00:00.000"));
    // Written by hand to get the same date_fin as older but a later date_debut. The tie then
    // resolves with this row ahead of older.
    db().execute(QStringLiteral("INSERT INTO activites (id, user_id, date_debut, date_fin, statut) "
                                "VALUES (?, ?, '2025-03-01T09:00:00.000', '2025-03-02T20:00:00.000', 'cloturee')"),
                 {sameEndLaterStart, kUser});
    writeActivity(kActivity, QStringLiteral("ouverte"));
    // Closed later than every other activity, but it belongs to user 8, so it must not head
    // kUser's list.
    writeActivity(QStringLiteral("other-merchant"), QStringLiteral("cloturee"), QStringLiteral("2025-03-09T20:00:00.000"),
                  0, 8);

    sell({.activityId = newer, .total = 1000});
    sell({.activityId = newer, .total = 500, .status = QStringLiteral("cancelled")}); // took nothing in
    // newer takes 1000 plus this sale's TTC of 116, giving 1116. The cancelled sale and user 8's
    // 9999 add nothing.
    sell({.activityId = newer, .total = 100, .tva = true, .totalTtc = 116.0});
    sell({.activityId = newer, .total = 9999, .userId = 8});
    sell({.activityId = older, .total = 70});
    sell({.total = 5000});
    // Written late before early, so the ascending order checked below comes from the query and not
    // from insertion order.
    writeCount(QStringLiteral("c-late"), newer, QStringLiteral("2025-03-04T19:00:00.000"));
    writeCount(QStringLiteral("c-early"), newer, QStringLiteral("2025-03-04T18:00:00.000"));
    // A count on the open activity, which must not appear under any closed entry.
    writeCount(QStringLiteral("c-open"), kActivity, QStringLiteral("2025-03-04T18:00:00.000"));

    const std::vector<ClosedActivity> closed = store.getClosedActivities(kUser);

    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].activite[QStringLiteral("id")], SqlValue(newer));
    EXPECT_EQ(closed[1].activite[QStringLiteral("id")], SqlValue(sameEndLaterStart));
    EXPECT_EQ(closed[2].activite[QStringLiteral("id")], SqlValue(older));
    EXPECT_EQ(closed[0].chiffreAffaires, 1116);
    // A closed activity without sales still appears, with a zero turnover.
    EXPECT_EQ(closed[1].chiffreAffaires, 0);
    EXPECT_EQ(closed[2].chiffreAffaires, 70);
    ASSERT_EQ(closed[0].clotures.size(), 2u);
    EXPECT_EQ(closed[0].clotures[0][QStringLiteral("id")], SqlValue("c-early"));
    EXPECT_EQ(closed[0].clotures[1][QStringLiteral("id")], SqlValue("c-late"));
    EXPECT_TRUE(closed[1].clotures.empty());

    // A user with no activities gets an empty list.
    EXPECT_TRUE(store.getClosedActivities(99).empty());
}
