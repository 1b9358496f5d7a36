// The history screen's state: the figures of each closed activity, the details sheet's records, the
// toggle past ten activities, and a store failure.

#include "app/database/ledger_fixture.h"
#include "pages/activity_history_page_state.h"
#include "support/await_task.h"
#include "support/test_ui.h"

#include <QWidget>

namespace {

// Writes activities and cashier records straight into the tables so each test controls the raw
// stored values, including odd types.
class HistoryStateTest : public LedgerTest {
protected:
    // Every activity starts on 2025-03-01 at 08:00, so date_fin alone sets the order. synced and
    // montant_compte are passed as raw values so a test can store an integer, a real or a text.
    // montant_compte defaults to null.
    void closedActivity(const QString& id, const QString& dateFin, const SqlValue& synced = SqlValue(0),
                        const SqlValue& montantCompte = SqlValue())
    {
        db().execute(QStringLiteral("INSERT INTO activites (id, user_id, date_debut, date_fin, statut, montant_compte, "
                                    "synced) VALUES (?, ?, '2025-03-01T08:00:00.000', ?, 'cloturee', ?, ?)"),
                     {id, kUser, dateFin, montantCompte, synced});
    }

    // Each call takes the next value of records_ both for its id (r1, r2, …) and for its
    // caissier_id. Theoretical cash and total sales are stored as counted minus gap, so the row's
    // stored difference is exactly gap. For example, 100.09 counted with a gap of -0.01 stores
    // 100.1 expected.
    void record(const QString& activityId, const QString& name, double counted, double gap,
                const SqlValue& justification = SqlValue(), const QString& date = QStringLiteral("2025-03-01T20:00:00.000"))
    {
        db().execute(QStringLiteral("INSERT INTO activite_caissier_clotures (id, activity_id, user_id, caissier_id, "
                                    "caissier_nom, date_cloture, total_ventes, especes_theoriques, especes_comptees, "
                                    "ecart_especes, justification) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("r%1").arg(++records_), activityId, kUser, records_, name, date, counted - gap,
                      counted - gap, counted, gap, justification});
    }

    // The details factory records every ActivityDetails it receives and returns a fresh widget.
    // The tests read the state right after load() returns.
    std::unique_ptr<ActivityHistoryPageState> open(const QString& currency = QStringLiteral("CDF"))
    {
        auto state = std::make_unique<ActivityHistoryPageState>(kUser, currency, [this](const ActivityDetails& details) {
            sheetDetails.push_back(details);
            return new QWidget;
        });
        state->load();
        return state;
    }

    TestUi ui;
    std::vector<ActivityDetails> sheetDetails; // what the screen's details view was asked to show

private:
    // Shared by every record() call in a test, so ids and cashier ids never repeat within it.
    int records_ = 0;
};

} // namespace

// The list is ordered newest date_fin first, so index 0 is with-counts. counted adds the records'
// especes_comptees (1000.4 + 500.2 = 1500.6) and ignores that activity's stored montant_compte of
// 1.0. It falls back on montant_compte (750) only when there are no records, and on 0 when that is
// null.
TEST_F(HistoryStateTest, FiguresCountTheRecordsOrFallBackOnTheStoredTotal)
{
    closedActivity(QStringLiteral("with-counts"), QStringLiteral("2025-03-04T20:00:00.000"), SqlValue(1), SqlValue(1.0));
    record(QStringLiteral("with-counts"), QStringLiteral("Awa"), 1000.4, 0);
    record(QStringLiteral("with-counts"), QStringLiteral("Ben"), 500.2, 0);
    closedActivity(QStringLiteral("without-counts"), QStringLiteral("2025-03-03T20:00:00.000"), SqlValue(1.0),
                   SqlValue(750.0));
    closedActivity(QStringLiteral("text-synced"), QStringLiteral("2025-03-02T20:00:00.000"), SqlValue("1"));
    closedActivity(QStringLiteral("not-synced"), QStringLiteral("2025-03-01T20:00:00.000"), SqlValue(2));
    store.insertVente(saleRow({.id = QStringLiteral("s1"), .activityId = QStringLiteral("with-counts"), .total = 1234.5}));

    const auto state = open();

    ASSERT_EQ(state->activities().size(), 4u);
    const auto figures = [&](size_t index) { return state->figuresOf(state->activities()[index]); };
    // The turnover comes from the sale of 1234.5, rounded to a whole FC.
    EXPECT_EQ(state->money(figures(0).chiffreAffaires), QStringLiteral("1 235 FC"));
    EXPECT_DOUBLE_EQ(figures(0).counted, 1500.6);
    EXPECT_EQ(figures(0).reportCount, 2);
    EXPECT_EQ(figures(1).counted, 750);
    EXPECT_EQ(figures(1).reportCount, 0);
    EXPECT_EQ(figures(3).counted, 0);
    EXPECT_TRUE(figures(0).synced);
    EXPECT_TRUE(figures(1).synced);
    EXPECT_TRUE(figures(2).synced); // a text read as a number
    // Synced accepts 1, 1.0 and the text "1", while 2 is not synced.
    EXPECT_FALSE(figures(3).synced);
    // dateOf shows date_debut, not date_fin.
    EXPECT_EQ(state->dateOf(state->activities()[0]), QStringLiteral("01/03/2025 à 08:00"));
}

TEST_F(HistoryStateTest, DetailsShowEachRecordWithItsStoredDifference)
{
    closedActivity(QStringLiteral("a"), QStringLiteral("2025-03-04T20:00:00.000"));
    record(QStringLiteral("a"), QStringLiteral("Awa"), 1000, 0, SqlValue("   "), QStringLiteral("2025-03-04T19:00:00.000"));
    record(QStringLiteral("a"), QStringLiteral("Ben"), 100.09, 100.09 - 100.1, SqlValue("Un centime"),
           QStringLiteral("2025-03-04T18:00:00.000"));
    record(QStringLiteral("a"), QString(), 250.5, 250.5, SqlValue(), QStringLiteral("2025-03-04T19:30:00.000"));
    record(QStringLiteral("a"), QStringLiteral("Dan"), 10, 0.0099, SqlValue(), QStringLiteral("2025-03-04T19:45:00.000"));

    // USD, so the amounts keep two decimals: 1000 + 100.09 + 250.5 + 10 counted gives 1 360,59.
    const auto state = open(QStringLiteral("USD"));
    const ActivityDetails details = state->details(state->activities().at(0));

    EXPECT_EQ(details.date, QStringLiteral("01/03/2025 à 08:00"));
    EXPECT_EQ(details.counted, QStringLiteral("1 360,59 USD"));
    // Records come in date_cloture order: Ben at 18:00, Awa at 19:00, the unnamed one at 19:30,
    // and Dan at 19:45.
    ASSERT_EQ(details.records.size(), 4u);
    const ActivityDetails::Record& ben = details.records[0]; // counted first
    EXPECT_EQ(ben.status, QStringLiteral("MANQUANT"));        // −0.00999… is one centime short
    EXPECT_EQ(ben.gapLabel, QStringLiteral("Manque"));
    EXPECT_EQ(ben.gapAmount, QStringLiteral("0,01 USD"));
    EXPECT_EQ(ben.justification, QStringLiteral("Un centime"));
    const ActivityDetails::Record& awa = details.records[1];
    EXPECT_EQ(awa.status, QStringLiteral("CORRECT"));
    // A zero gap is CORRECT yet labelled Surplus and shown as 0,00.
    EXPECT_EQ(awa.gapLabel, QStringLiteral("Surplus"));
    EXPECT_EQ(awa.gapAmount, QStringLiteral("0,00 USD"));
    EXPECT_EQ(awa.justification, QString());                  // blank is not shown
    const ActivityDetails::Record& unnamed = details.records[2];
    // A null cashier name falls back on "Caissier".
    EXPECT_EQ(unnamed.name, QStringLiteral("Caissier"));
    EXPECT_EQ(unnamed.status, QStringLiteral("SURPLUS"));
    EXPECT_EQ(unnamed.counted, QStringLiteral("250,50 USD"));
    // Dan's stored gap of 0.0099 still counts as CORRECT, while Ben's slightly larger shortfall
    // does not.
    EXPECT_EQ(details.records[3].status, QStringLiteral("CORRECT"));

    // The sheet shows the view the screen builds from these details; a tap past the list shows none.
    ui.dialogs.sheetAnswers.push_back(QVariant());
    awaitTask(state->showDetails(0));
    awaitTask(state->showDetails(1));
    ASSERT_EQ(ui.dialogs.sheetOptions.size(), 1u);
    // The sheet opens at 84% of the height.
    EXPECT_DOUBLE_EQ(ui.dialogs.sheetOptions[0].heightFraction, 0.84);
    ASSERT_EQ(sheetDetails.size(), 1u);
    EXPECT_EQ(sheetDetails[0].counted, details.counted);
    EXPECT_EQ(sheetDetails[0].records.size(), details.records.size());
}

// Twelve activities put two past the ten shown by default. The newest, a12, comes first, and the
// toggle switches the visible count between 10 and 12.
TEST_F(HistoryStateTest, EveryClosedActivityLoadsAndTheToggleShowsPastTen)
{
    for (int day = 1; day <= 12; ++day)
        closedActivity(QStringLiteral("a%1").arg(day), QStringLiteral("2025-03-%1T20:00:00.000").arg(day, 2, 10, QLatin1Char('0')));

    const auto state = open();

    ASSERT_EQ(state->activities().size(), 12u);
    EXPECT_EQ(state->activities()[0].activite[QStringLiteral("id")], SqlValue("a12"));
    EXPECT_TRUE(state->showsToggle());
    EXPECT_EQ(state->visibleCount(), 10);
    state->toggleExpanded();
    EXPECT_EQ(state->visibleCount(), 12);
    state->toggleExpanded();
    EXPECT_EQ(state->visibleCount(), 10);

    // With exactly ten activities left there is nothing to expand, so the toggle hides.
    db().execute(QStringLiteral("DELETE FROM activites WHERE id IN ('a1', 'a2')"));
    const auto ten = open();
    EXPECT_FALSE(ten->showsToggle());
    EXPECT_EQ(ten->visibleCount(), 10);
}

TEST_F(HistoryStateTest, AStoreFailureBecomesTheScreensError)
{
    // Dropping the records table makes loading fail even though an activity exists. The state then
    // holds a prefixed error, is no longer loading and lists nothing.
    db().execute(QStringLiteral("DROP TABLE activite_caissier_clotures"));
    closedActivity(QStringLiteral("a"), QStringLiteral("2025-03-04T20:00:00.000"));

    const auto state = open();

    ASSERT_TRUE(state->error().has_value());
    EXPECT_TRUE(state->error()->startsWith(QStringLiteral("Impossible de charger l’historique : ")));
    EXPECT_FALSE(state->isLoading());
    EXPECT_TRUE(state->activities().empty());
}
