// The activity ledger: the open activity, the cashiers' counts and their summaries, and the closure
// with its refusals and its digest of differences.

#include "ledger_fixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The fixture's SetUp opens this activity for kUser before every test.
const QString kActivity = QStringLiteral("a1111111-1111-4111-8111-111111111111");

// Refusals are compared in full, so each text must match the store's wording exactly, typography
// included.
const QString kInvalidAmount = QStringLiteral("Le montant d’espèces compté doit être valide.");
const QString kNoOpenActivity = QStringLiteral("Activité ouverte introuvable.");
const QString kJustificationNeeded = QStringLiteral("Une justification est obligatoire en cas de manque ou de surplus.");
const QString kOwnCountOnly = QStringLiteral("Tu ne peux enregistrer ou modifier que ton propre bilan.");
const QString kAlreadyClosed = QStringLiteral("Cette activité est déjà clôturée ou introuvable.");
const QString kNoCountAtAll = QStringLiteral("Clôture impossible : aucun bilan individuel enregistré.");

// Runs `action`, which must refuse with exactly `message`.
void expectRefusal(const std::function<void()>& action, const QString& message)
{
    // An exception of another type is not caught here and fails the test on its own.
    try {
        action();
        ADD_FAILURE() << "accepted; expected: " << message.toStdString();
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), message);
    }
}

class ActivityLedgerTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // Every test starts with kActivity open for kUser, so sell and count have an open activity
        // until a test closes it.
        store.createActivity(kUser, kActivity);
    }

    // A sale of the open activity; later sales get later dates.
    void sell(SaleSpec spec)
    {
        // Sale n is dated at minute n, so the third sale is 2025-03-05T10:03:00.000 and dates
        // follow the order of the calls; an empty id becomes sale-3.
        ++saleNumber_;
        if (spec.id.isEmpty())
            spec.id = QStringLiteral("sale-%1").arg(saleNumber_);
        spec.activityId = kActivity;
        spec.date = QStringLiteral("2025-03-05T10:%1:00.000").arg(saleNumber_, 2, 10, QLatin1Char('0'));
        store.insertVente(saleRow(spec));
    }

    void count(std::optional<qint64> cashier, const QString& name, double counted,
               const std::optional<QString>& justification = std::nullopt)
    {
        // Counts get the ids count-1, count-2 and so on in call order, and kUser always records
        // them.
        store.recordCashierActivityCount(kActivity, cashier, name, QStringLiteral("count-%1").arg(++countNumber_),
                                         justification, counted, kUser);
    }

    // Ordered by saved time, so index 0 is the record saved first.
    SqlRows countRecords() { return db().query(QStringLiteral("SELECT * FROM activite_caissier_clotures ORDER BY date_cloture")); }
    SqlRow activity() { return rowOf(QStringLiteral("activites"), kActivity); }

    const ActivityCashierSummary& summaryOf(const std::vector<ActivityCashierSummary>& summaries, qint64 cashier)
    {
        for (const ActivityCashierSummary& summary : summaries) {
            if (summary.caissierId == cashier)
                return summary;
        }
        // A missing summary throws, which fails the test instead of reading a wrong element.
        throw std::logic_error("no summary for this cashier");
    }

private:
    int saleNumber_ = 0;
    int countNumber_ = 0;
};

} // namespace

TEST_F(ActivityLedgerTest, CreatedActivityIsOpenAndStartsNowInLocalIsoText)
{
    // At 18:40:05.007 the expected start text shows the milliseconds padded to three digits.
    platform.clock().set(QDateTime(QDate(2025, 3, 12), QTime(18, 40, 5, 7)));
    const QString id = QStringLiteral("b2222222-2222-4222-8222-222222222222");

    const SqlRow written = store.createActivity(9, id);

    const SqlRow stored = rowOf(QStringLiteral("activites"), id);
    EXPECT_EQ(written.toJson(), stored.toJson()); // same columns, order and storage classes
    EXPECT_EQ(stored[QStringLiteral("date_debut")], SqlValue("2025-03-12T18:40:05.007"));
    EXPECT_EQ(stored[QStringLiteral("statut")], SqlValue("ouverte"));
    EXPECT_EQ(stored[QStringLiteral("total_theorique")], SqlValue(0.0));
    EXPECT_TRUE(stored[QStringLiteral("date_fin")].isNull());
    EXPECT_TRUE(stored[QStringLiteral("montant_compte")].isNull());
    EXPECT_EQ(stored[QStringLiteral("approved")], SqlValue(0));
}

TEST_F(ActivityLedgerTest, EnsureReturnsTheOpenActivityOrOpensOne)
{
    // kUser's open activity is returned as it is; the id passed is used only when an activity has
    // to be opened.
    EXPECT_EQ(store.ensureOpenActivity(kUser, QStringLiteral("ignored"))[QStringLiteral("id")], SqlValue(kActivity));
    // Another user's open activity does not count, so user 9 has none yet.
    EXPECT_FALSE(store.getOpenActivity(9).has_value());

    const SqlRow opened = store.ensureOpenActivity(9, QStringLiteral("new-for-9"));
    EXPECT_EQ(opened[QStringLiteral("id")], SqlValue("new-for-9"));
    EXPECT_EQ(store.getOpenActivity(9)->toJson(), opened.toJson());

    // With two open activities, the one that started last wins.
    platform.clock().advance(1000);
    // This activity starts one second after kActivity, so it is the one that getOpenActivity
    // returns.
    store.createActivity(kUser, QStringLiteral("later"));
    EXPECT_EQ((*store.getOpenActivity(kUser))[QStringLiteral("id")], SqlValue("later"));
    // There are three rows, kActivity, new-for-9 and later; ensureOpenActivity added none for
    // kUser.
    EXPECT_EQ(countOf(QStringLiteral("activites")), 3);
}

TEST_F(ActivityLedgerTest, CountRefusalsWriteNothing)
{
    // A closed activity, to show that a count against it is refused as if the activity were
    // unknown.
    writeActivity(QStringLiteral("closed"), QStringLiteral("cloturee"), QStringLiteral("2025-03-04T20:00:00.000"));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QString activityId;
        qint64 userId;
        double counted;
        QString message;
    };
    // −0.0001 is already refused, as are NaN and both infinities. kActivity with user 8 is refused
    // as not open, so an activity is found only for its own user.
    const std::vector<Case> cases = {
        {kActivity, kUser, -1, kInvalidAmount},
        {kActivity, kUser, -0.0001, kInvalidAmount},
        {kActivity, kUser, nan, kInvalidAmount},
        {kActivity, kUser, inf, kInvalidAmount},
        {QStringLiteral("unknown"), kUser, -inf, kInvalidAmount}, // the amount is checked first
        {QStringLiteral("unknown"), kUser, 0, kNoOpenActivity},
        {QStringLiteral("closed"), kUser, 0, kNoOpenActivity},
        {kActivity, 8, 0, kNoOpenActivity},
    };
    for (const Case& c : cases) {
        expectRefusal([&] { store.recordCashierActivityCount(c.activityId, 1, QStringLiteral("Awa"), QStringLiteral("r"),
                                                             std::nullopt, c.counted, c.userId); },
                      c.message);
    }
    // No case leaves a record behind, including those refused after the amount was accepted.
    EXPECT_EQ(countOf(QStringLiteral("activite_caissier_clotures")), 0);
}

TEST_F(ActivityLedgerTest, DifferenceOfOneCentimeOrMoreNeedsAJustification)
{
    struct Case {
        double sold;
        double counted;
        std::optional<QString> justification;
        bool refused;
        SqlValue storedJustification;
    };
    // The limit is one centime, inclusive, in either direction: 0.01 needs a justification and
    // 0.009 does not. A justification of blanks counts as none, one with text is stored trimmed,
    // and with no difference an empty one is accepted and stored as null.
    const std::vector<Case> cases = {
        {0, 0.01, std::nullopt, true, {}},
        {0.01, 0, std::nullopt, true, {}},
        {0, 0.009, std::nullopt, false, {}},
        {0.009, 0, std::nullopt, false, {}},
        {1000, 990, QStringLiteral("   "), true, {}},
        {1000, 990, QStringLiteral("  Billet déchiré "), false, QStringLiteral("Billet déchiré")},
        {1000, 1000, QStringLiteral(""), false, {}},
    };
    // Each case uses a fresh cashier, 101 to 107, so that no case sees another case's sales or
    // count.
    qint64 cashier = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sold " << c.sold << ", counted " << c.counted);
        ++cashier;
        // Sold 0 means no sale at all, so the theoretical amount is 0 and the counted amount is
        // the whole difference.
        if (c.sold > 0)
            sell({.caissierId = cashier, .total = c.sold});
        if (c.refused) {
            expectRefusal([&] { count(cashier, QStringLiteral("Awa"), c.counted, c.justification); }, kJustificationNeeded);
            EXPECT_FALSE(store.getCashierActivityClosure(kActivity, cashier, kUser).has_value());
        } else {
            count(cashier, QStringLiteral("Awa"), c.counted, c.justification);
            const std::optional<SqlRow> record = store.getCashierActivityClosure(kActivity, cashier, kUser);
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ((*record)[QStringLiteral("justification")], c.storedJustification);
        }
    }
}

// Amounts are binary doubles: 100.09 − 100.1 is −0.00999… and 99.991 − 100 is −0.00900…03. The
// thresholds must see the decimal difference, on saving, in the summary status and in the digest.
TEST_F(ActivityLedgerTest, CentimeThresholdsJudgeTheDecimalDifference)
{
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 100.1});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben"), .total = 100});
    sell({.caissierId = 3, .caissierNom = QStringLiteral("Chloé"), .total = 100});

    // Awa's binary difference is −0.00999…, yet the decimal −0.01 reaches the limit and needs a
    // justification.
    expectRefusal([&] { count(1, QStringLiteral("Awa"), 100.09); }, kJustificationNeeded);
    count(1, QStringLiteral("Awa"), 100.09, QStringLiteral("Un centime"));
    // Ben and Chloé differ by −0.009 and +0.009, under the limit, so they need no justification.
    count(2, QStringLiteral("Ben"), 99.991);
    count(3, QStringLiteral("Chloé"), 100.009);

    // The stored difference is the decimal −0.01, not the binary remainder.
    EXPECT_EQ((*store.getCashierActivityClosure(kActivity, 1, kUser))[QStringLiteral("ecart_especes")], SqlValue(-0.01));
    const std::vector<ActivityCashierSummary> summaries = store.getActivityCashierSummaries(kActivity, kUser);
    EXPECT_EQ(summaryOf(summaries, 1).statutCaisse, statut_caisse::manquant);
    EXPECT_EQ(summaryOf(summaries, 1).ecartEspeces, -0.01);
    EXPECT_EQ(summaryOf(summaries, 2).statutCaisse, statut_caisse::correct);
    EXPECT_EQ(summaryOf(summaries, 3).statutCaisse, statut_caisse::correct);

    store.closeActivity(kActivity);
    // Only Awa appears, because Ben's and Chloé's differences stay under a centime.
    EXPECT_EQ(activity()[QStringLiteral("justification")], SqlValue("Awa: MANQUANT (-0.01)"));
}

TEST_F(ActivityLedgerTest, CountRecordsTheCashiersCurrentFigures)
{
    // The count made at 19:00 takes its date_cloture from the clock.
    platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(19, 0)));
    sell({.caissierId = 1, .total = 1000});
    // With tva and a totalTtc the TTC amount counts, so this sale adds 590 rather than 500; the
    // next sale, which has no totalTtc, adds its total of 200.
    sell({.caissierId = 1, .total = 500, .mode = QStringLiteral(" Mobile Money "), .tva = true, .totalTtc = 590.0});
    sell({.caissierId = 1, .total = 200, .mode = QStringLiteral("card"), .tva = true, .totalTtc = std::nullopt});
    sell({.caissierId = 1, .total = 700, .status = QStringLiteral("cancelled")});
    sell({.caissierId = 2, .total = 300});
    // A sale of another activity, which must not be counted.
    store.insertVente(saleRow({.id = QStringLiteral("elsewhere"), .activityId = QStringLiteral("other"), .total = 50}));

    count(1, QStringLiteral("Awa"), 1800, QStringLiteral("Pourboire"));

    const SqlRow record = *store.getCashierActivityClosure(kActivity, 1, kUser);
    EXPECT_EQ(record[QStringLiteral("id")], SqlValue("count-1"));
    EXPECT_EQ(record[QStringLiteral("caissier_nom")], SqlValue("Awa"));
    EXPECT_EQ(record[QStringLiteral("date_cloture")], SqlValue("2025-03-05T19:00:00.000"));
    // Three sales remain: the cancelled sale, cashier 2's sale and the other activity's sale are
    // left out.
    EXPECT_EQ(record[QStringLiteral("nombre_ventes")], SqlValue(3));
    // 1000 + 590 + 200 = 1790.
    EXPECT_EQ(record[QStringLiteral("total_ventes")], SqlValue(1790.0));
    // The record's theoretical cash equals the whole turnover, electronic sales included, so the
    // difference is 1800 − 1790 = 10.
    EXPECT_EQ(record[QStringLiteral("especes_theoriques")], SqlValue(1790.0));
    EXPECT_EQ(record[QStringLiteral("especes_comptees")], SqlValue(1800.0));
    EXPECT_EQ(record[QStringLiteral("ecart_especes")], SqlValue(10.0));
    // 590 + 200 from the mobile money and card sales, the padded mode having been trimmed.
    EXPECT_EQ(record[QStringLiteral("total_electronique")], SqlValue(790.0));
    EXPECT_EQ(record[QStringLiteral("justification")], SqlValue("Pourboire"));
    EXPECT_EQ(record[QStringLiteral("synced")], SqlValue(0));
}

TEST_F(ActivityLedgerTest, SavingAgainKeepsOneRecordWithItsFirstId)
{
    sell({.caissierId = 1, .total = 1000});
    count(1, QStringLiteral("Awa"), 1000);
    // Marked as sent, to check that saving again marks the record unsent.
    db().execute(QStringLiteral("UPDATE activite_caissier_clotures SET synced = 1"));
    platform.clock().advance(60'000);
    sell({.caissierId = 1, .total = 250});

    // The second save for the same cashier, one minute later, after one more sale of 250, with a
    // new name and a new count.
    count(1, QStringLiteral("Awa B."), 1200, QStringLiteral("Erreur de rendu"));

    const SqlRows records = countRecords();
    ASSERT_EQ(records.size(), 1u);
    // The first id stays, although this save passed count-2.
    EXPECT_EQ(records[0][QStringLiteral("id")], SqlValue("count-1"));
    EXPECT_EQ(records[0][QStringLiteral("caissier_nom")], SqlValue("Awa B."));
    // The time of the second save, that is the clock after the 60-second advance.
    EXPECT_EQ(records[0][QStringLiteral("date_cloture")], SqlValue("2025-03-05T09:08:03.120"));
    EXPECT_EQ(records[0][QStringLiteral("total_ventes")], SqlValue(1250.0));
    // 1200 − 1250 = −50, from the figures at the second save.
    EXPECT_EQ(records[0][QStringLiteral("ecart_especes")], SqlValue(-50.0));
    EXPECT_EQ(records[0][QStringLiteral("synced")], SqlValue(0));
}

TEST_F(ActivityLedgerTest, CashierWithoutIdIsCountedByNameAndKeepsOneRecord)
{
    sell({.caissierId = std::nullopt, .caissierNom = QStringLiteral("Awa"), .total = 400});
    sell({.caissierId = std::nullopt, .caissierNom = QStringLiteral("Ben"), .total = 900});

    // Without an id the name identifies the cashier, so the second Awa count replaces the first.
    count(std::nullopt, QStringLiteral("Awa"), 400);
    count(std::nullopt, QStringLiteral("Awa"), 400);
    count(std::nullopt, QStringLiteral("Ben"), 900);

    const SqlRows records = countRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][QStringLiteral("id")], SqlValue("count-1"));
    EXPECT_EQ(records[0][QStringLiteral("total_ventes")], SqlValue(400.0));
    EXPECT_EQ(records[1][QStringLiteral("total_ventes")], SqlValue(900.0));
}

TEST_F(ActivityLedgerTest, OnlyTheActiveCashierSavesTheirOwnCount)
{
    // Each pair is the count's cashier and the active cashier; the save is refused when they
    // differ or either one is missing.
    const std::vector<std::pair<std::optional<qint64>, std::optional<qint64>>> refused = {
        {1, 2}, {1, std::nullopt}, {std::nullopt, 1}};
    for (const auto& [cashier, active] : refused) {
        expectRefusal([&] { store.saveMyActivityCashierCount(kActivity, cashier, active, QStringLiteral("Awa"),
                                                             QStringLiteral("r"), 0, std::nullopt, kUser); },
                      kOwnCountOnly);
    }
    EXPECT_EQ(countOf(QStringLiteral("activite_caissier_clotures")), 0);

    store.saveMyActivityCashierCount(kActivity, 1, 1, QStringLiteral("Awa"), QStringLiteral("mine"), 0, std::nullopt, kUser);
    EXPECT_TRUE(store.getCashierActivityClosure(kActivity, 1, kUser).has_value());
}

TEST_F(ActivityLedgerTest, SummaryAmountsFollowThePaymentModeRules)
{
    struct Sale {
        std::optional<QString> mode;
        double total;
    };
    // Distinct powers of two, so every sum says which sales it took.
    const std::vector<Sale> sales = {
        {QStringLiteral("cash"), 1},           {std::nullopt, 2},
        {QStringLiteral(" Espèces "), 4},      {QStringLiteral("LIQUIDE"), 8},
        {QStringLiteral("cheque"), 16},        {QStringLiteral("bank_card"), 32},
        {QStringLiteral("mobilemoney"), 64},   {QStringLiteral(" CARD "), 128},
        {QStringLiteral("mpesa"), 256},        {QStringLiteral("Orange Money"), 512},
        {QStringLiteral("electronic"), 1024},
    };
    for (const Sale& sale : sales)
        sell({.caissierId = 1, .total = sale.total, .mode = sale.mode});
    // Cancelled sales, one with a capitalised status, carry bits above 2047, so any sum that took
    // them would show it.
    sell({.caissierId = 1, .total = 4096, .status = QStringLiteral("cancelled")});
    sell({.caissierId = 1, .total = 8192, .mode = QStringLiteral("card"), .status = QStringLiteral("Cancelled")});

    const std::vector<ActivityCashierSummary> summaries = store.getActivityCashierSummaries(kActivity, kUser);

    ASSERT_EQ(summaries.size(), 1u);
    const ActivityCashierSummary& awa = summaries[0];
    // Eleven sales, the two cancelled ones left out.
    EXPECT_EQ(awa.nombreVentes, 11);
    // 2047 is 1 + 2 + … + 1024, all eleven sales whatever their mode.
    EXPECT_EQ(awa.totalVentes, 2047);
    EXPECT_EQ(awa.especesTheoriques, 1 + 2 + 4 + 8 + 16);   // a missing or unknown mode is cash
    EXPECT_EQ(awa.totalElectronique, 128 + 256 + 512 + 1024); // bank_card and mobilemoney are neither
    // The missing mode and cheque add to the cash amount but are not counted as cash payments.
    EXPECT_EQ(awa.nombrePaiementsEspeces, 3);                 // cash, espèces, liquide
    // card, mpesa, Orange Money and electronic, with padding and case ignored.
    EXPECT_EQ(awa.nombrePaiementsElectroniques, 4);
}

TEST_F(ActivityLedgerTest, SummariesGroupCashiersInTheOrderTheyFirstSold)
{
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben"), .total = 10});
    // Sales without an id fall into one group, whether their name is blank or null.
    sell({.caissierId = std::nullopt, .caissierNom = QStringLiteral("  "), .total = 20});
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 30});
    sell({.caissierId = 3, .caissierNom = QString(), .total = 40});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben"), .total = 50});
    sell({.caissierId = std::nullopt, .caissierNom = QString(), .total = 60});

    const std::vector<ActivityCashierSummary> summaries = store.getActivityCashierSummaries(kActivity, kUser);

    ASSERT_EQ(summaries.size(), 4u);
    EXPECT_EQ(summaries[0].caissierId, 2);
    // Ben's two sales, 10 + 50.
    EXPECT_EQ(summaries[0].totalVentes, 60);
    EXPECT_EQ(summaries[1].caissierId, std::nullopt);
    // A blank or missing name shows as this label, for the group without an id as for cashier 3.
    EXPECT_EQ(summaries[1].caissierNom, QStringLiteral("Caissier non identifié"));
    EXPECT_EQ(summaries[1].nombreVentes, 2);
    // Groups keep the order of each cashier's first sale: 2, then no id, then 1, then 3.
    EXPECT_EQ(summaries[2].caissierId, 1);
    EXPECT_EQ(summaries[3].caissierId, 3);
    EXPECT_EQ(summaries[3].caissierNom, QStringLiteral("Caissier non identifié"));
}

TEST_F(ActivityLedgerTest, CountStatusComparesTheCountWithTheCurrentTurnover)
{
    struct Case {
        qint64 cashier;
        std::optional<double> counted;
        QString status;
    };
    // Each cashier sold 100. The status is not a plain comparison with ±0.01, since 99.9905
    // (−0.0095) already shows as short while 99.992 (−0.008) is correct.
    const std::vector<Case> cases = {
        {1, 99.9905, statut_caisse::manquant}, {2, 100.005, statut_caisse::correct},
        {3, 99.992, statut_caisse::correct},   {4, 100.01, statut_caisse::surplus},
        {5, 90, statut_caisse::manquant},      {6, std::nullopt, statut_caisse::nonControle},
    };
    for (const Case& c : cases) {
        sell({.caissierId = c.cashier, .total = 100});
        // Every count carries a justification, so no difference gets it refused.
        if (c.counted)
            count(c.cashier, QStringLiteral("Awa"), *c.counted, QStringLiteral("écart"));
    }

    const std::vector<ActivityCashierSummary> summaries = store.getActivityCashierSummaries(kActivity, kUser);

    for (const Case& c : cases) {
        const ActivityCashierSummary& summary = summaryOf(summaries, c.cashier);
        EXPECT_EQ(summary.statutCaisse, c.status) << "cashier " << c.cashier;
        EXPECT_EQ(summary.especesComptees, c.counted);
        if (c.counted)
            EXPECT_NEAR(*summary.ecartEspeces, *c.counted - 100, 1e-9); // the decimal difference
        else
            EXPECT_FALSE(summary.ecartEspeces.has_value());
    }
    // The saved justification is carried into the summary.
    EXPECT_EQ(summaryOf(summaries, 5).justification, QStringLiteral("écart"));
}

TEST_F(ActivityLedgerTest, SaleAfterACountShowsInTheSummaryButNotTheRecordAndDoesNotBlockClosing)
{
    sell({.caissierId = 1, .total = 1000});
    count(1, QStringLiteral("Awa"), 1000);
    // Sold after the count, so the saved record no longer matches the till.
    sell({.caissierId = 1, .total = 200});

    const ActivityCashierSummary summary = store.getActivityCashierSummaries(kActivity, kUser).at(0);
    EXPECT_EQ(summary.totalVentes, 1200);
    // The summary compares the saved count with the current turnover: 1000 − 1200 = −200.
    EXPECT_EQ(summary.ecartEspeces, -200.0);
    EXPECT_EQ(summary.statutCaisse, statut_caisse::manquant);
    const SqlRow record = *store.getCashierActivityClosure(kActivity, 1, kUser);
    EXPECT_EQ(record[QStringLiteral("total_ventes")], SqlValue(1000.0));
    // The record keeps the figures of the moment it was saved.
    EXPECT_EQ(record[QStringLiteral("ecart_especes")], SqlValue(0.0));

    // Closing is allowed, because Awa has a count even though it is out of date.
    store.closeActivity(kActivity);

    const SqlRow closed = activity();
    EXPECT_EQ(closed[QStringLiteral("statut")], SqlValue("cloturee"));
    // The closure's theoretical total takes every sale, 1200, and the counted amount is the sum of
    // the saved counts.
    EXPECT_EQ(closed[QStringLiteral("total_theorique")], SqlValue(1200.0));
    EXPECT_EQ(closed[QStringLiteral("montant_compte")], SqlValue(1000.0));
    EXPECT_EQ(closed[QStringLiteral("ecart")], SqlValue(0.0)); // the differences as saved with the counts
    // No saved difference reached a centime, so there is no digest.
    EXPECT_TRUE(closed[QStringLiteral("justification")].isNull());
}

TEST_F(ActivityLedgerTest, ClosureRefusalsLeaveTheActivityOpenAndUnchanged)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString message;
    };
    // The first three cases have no count at all, whatever was sold; the last has Awa's count but
    // not Ben's or cashier 3's.
    const std::vector<Case> cases = {
        {"no sales at all", [] {}, kNoCountAtAll},
        {"only sales without cashier", [&] { sell({.caissierId = std::nullopt}); }, kNoCountAtAll},
        {"only cancelled sales", [&] { sell({.caissierId = 1, .status = QStringLiteral("cancelled")}); }, kNoCountAtAll},
        {"cashiers who sold and did not count",
         [&] {
             // The first sales come from Ben, Awa and then cashier 3, so the message lists the
             // uncounted cashiers in that order, Ben only once and cashier 3 under the label for a
             // blank name.
             sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben")});
             sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa")});
             sell({.caissierId = 3, .caissierNom = QStringLiteral(" ")});
             sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben")});
             count(1, QStringLiteral("Awa"), 1000);
         },
         QStringLiteral("Clôture impossible : bilan non enregistré pour Ben, Caissier non identifié.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's activity, so sales and counts are cleared before each one.
        db().execute(QStringLiteral("DELETE FROM ventes"));
        db().execute(QStringLiteral("DELETE FROM activite_caissier_clotures"));
        c.arrange();
        const SqlRow before = activity();

        expectRefusal([&] { store.closeActivity(kActivity); }, c.message);

        // The whole row must be unchanged, not only its status.
        EXPECT_EQ(activity().toJson(), before.toJson());
    }
    // An unknown id gets the same refusal as an activity that is already closed.
    expectRefusal([&] { store.closeActivity(QStringLiteral("unknown")); }, kAlreadyClosed);
}

TEST_F(ActivityLedgerTest, ClosureFreezesTotalsAndDigestsTheDifferencesInCountOrder)
{
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 10000});
    // Ben's sale is mpesa, yet his count is compared with it: 2250.5 − 2000 = +250.5.
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben"), .total = 2000, .mode = QStringLiteral("mpesa")});
    sell({.caissierId = 3, .caissierNom = QStringLiteral("Chloé"), .total = 500});
    sell({.caissierId = 4, .caissierNom = QStringLiteral("Dan"), .total = 100});
    // Counts are saved Ben, then Chloé, then Awa and Dan together a second later; the digest
    // follows this order.
    count(2, QStringLiteral("Ben"), 2250.5, QStringLiteral("Monnaie non rendue"));
    platform.clock().advance(1000);
    count(3, QStringLiteral("Chloé"), 500);
    platform.clock().advance(1000);
    count(1, QStringLiteral("Awa"), 8500, QStringLiteral("Billet manquant"));
    // Dan's +0.005 stays under a centime, so it enters the total difference but not the digest.
    count(4, QStringLiteral("Dan"), 100.005);
    // The closing time comes from the clock at closure.
    platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(22, 15, 0, 500)));

    store.closeActivity(kActivity);

    const SqlRow closed = activity();
    EXPECT_EQ(closed[QStringLiteral("statut")], SqlValue("cloturee"));
    EXPECT_EQ(closed[QStringLiteral("date_fin")], SqlValue("2025-03-05T22:15:00.500"));
    // 10000 + 2000 + 500 + 100, the electronic sale included.
    EXPECT_EQ(closed[QStringLiteral("total_theorique")], SqlValue(12600.0));
    EXPECT_DOUBLE_EQ(*closed[QStringLiteral("montant_compte")].real(), 2250.5 + 500 + 8500 + 100.005);
    EXPECT_NEAR(*closed[QStringLiteral("ecart")].real(), 250.5 - 1500 + 0.005, 1e-9);
    // Only differences of a centime or more appear, in count order, signed and with two decimals,
    // joined by " ; ".
    EXPECT_EQ(closed[QStringLiteral("justification")],
              SqlValue("Ben: SURPLUS (+250.50) ; Awa: MANQUANT (-1500.00)"));
    EXPECT_EQ(closed[QStringLiteral("synced")], SqlValue(0));
    EXPECT_EQ(closed[QStringLiteral("approved")], SqlValue(0));

    // Closing twice is refused, and a closed activity takes no more counts.
    expectRefusal([&] { store.closeActivity(kActivity); }, kAlreadyClosed);
    expectRefusal([&] { count(1, QStringLiteral("Awa"), 10000); }, kNoOpenActivity);
}
