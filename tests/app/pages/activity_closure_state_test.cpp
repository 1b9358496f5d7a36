// The closure screen's state: loading, the derived values, saving one's own count with every refusal,
// and the final closure with its checks, the recap, the next activity and the printed report.

#include "app/database/ledger_fixture.h"
#include "pages/activity_closure_page_state.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer/ticket_builder.h"
#include "services/printer_utils.h"
#include "support/await_task.h"
#include "support/test_ui.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QUuid>

namespace {

// The activity created in SetUp; every sale from sell() and every saved count is attached to it.
const QString kActivity = QStringLiteral("a1111111-1111-4111-8111-111111111111");

// These are the exact texts the state hands to the UI, and the tests compare the last shown
// message against them, so any wording change in the state must be mirrored here.
const QString kNoSalesToCount =
    QStringLiteral("Aucune vente enregistrée pour ce caissier : aucun rapport individuel n’est nécessaire.");
const QString kTypeAnAmount = QStringLiteral("Saisis les espèces comptées par ce caissier.");
const QString kInvalidAmount = QStringLiteral("Le montant compté doit être valide et positif ou nul.");
const QString kJustificationNeeded = QStringLiteral("Une justification est obligatoire en cas de manque ou de surplus.");
const QString kSaved = QStringLiteral("Bilan individuel enregistré. Tu peux le mettre à jour tant que l’activité reste "
                                      "ouverte. Les autres caissiers ne peuvent pas modifier ton bilan.");
const QString kSaveFirst = QStringLiteral("Enregistre ou mets à jour ton bilan individuel avant la clôture finale.");
const QString kClosedAndPrinted = QStringLiteral("Activité clôturée et rapport imprimé. Une nouvelle activité est ouverte.");
const QString kClosedNotPrinted = QStringLiteral(
    "Activité clôturée. Rapport non imprimé (imprimante indisponible). Une nouvelle activité est ouverte.");

// One sold item; its name replaces the nom_produit column of the row that lineRow builds.
struct Line {
    QString name;
    qint64 quantity;
    double price;
};

// Builds on LedgerTest: it signs in kUser, fixes the clock at 07:00 on 2025-03-05 and creates
// kActivity as the open activity before each test.
class ClosureStateTest : public LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The signed-in user. ASignOutDuringTheRecapClosesNothing removes it to make the final
        // closure fail.
        platform.preferences().setInt(QStringLiteral("user_id"), kUser);
        // The activity is created at 07:00, but the start the screen shows moves to the first sale
        // (08:30), so the two times can be told apart.
        platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(7, 0)));
        store.createActivity(kUser, kActivity);
    }

    // Writes the two preferences the state reads as the connected cashier; the closure checks
    // below read an empty id or a non-numeric id as a refusal.
    void activeCashier(const QString& id, const QString& name)
    {
        platform.preferences().setString(QStringLiteral("active_caissier_id"), id);
        platform.preferences().setString(QStringLiteral("active_caissier_nom"), name);
    }

    // A sale of the open activity with its lines; later sales get later times.
    void sell(SaleSpec spec, const std::vector<Line>& lines = {})
    {
        // Numbers start at 1, giving ids sale-1, sale-2 and so on.
        ++saleNumber_;
        spec.id = QStringLiteral("sale-%1").arg(saleNumber_);
        spec.activityId = kActivity;
        // Only a date left at SaleSpec's default is replaced. Sale N gets hour 7+N padded to two
        // digits: sale 1 is at 08:30 and sale 2 at 09:30.
        if (spec.date == SaleSpec{}.date)
            spec.date = QStringLiteral("2025-03-05T%1:30:00.000").arg(7 + saleNumber_, 2, 10, QLatin1Char('0'));
        SqlRows items;
        for (const Line& line : lines) {
            // lineRow supplies every column; the loop copies them into a new row and swaps in the
            // line's name under nom_produit only.
            SqlRow item = lineRow(spec.id, saleNumber_, line.quantity, line.price);
            SqlRow named;
            for (const auto& [column, value] : item.columns())
                named.append(column, column == QLatin1String("nom_produit") ? SqlValue(line.name) : value);
            items.push_back(named);
        }
        // The sale and its lines are inserted together in one call.
        store.insertVenteWithItems(saleRow(spec), items);
    }

    // The screen as it opens: a new state, loaded.
    std::unique_ptr<ActivityClosurePageState> open(const QString& currency = QStringLiteral("CDF"))
    {
        // The state is built first and then loadData is called, so every test that uses open()
        // starts from a loaded screen.
        auto state = std::make_unique<ActivityClosurePageState>(kUser, kActivity, currency);
        state->loadData();
        return state;
    }

    // Types an amount and a justification and saves them, as the cashier does.
    void saveCount(ActivityClosurePageState& state, const QString& amount, const QString& justification = {})
    {
        // Both texts are set before saving because saveCashierCount reads what is typed, not
        // arguments.
        state.setAmountText(amount);
        state.setJustificationText(justification);
        state.saveCashierCount();
    }

    // Dereferences text() directly, so the activity row must exist and its statut must not be
    // null.
    QString statutOfActivity() { return *rowOf(QStringLiteral("activites"), kActivity)[QStringLiteral("statut")].text(); }

    // Records the messages shown and the dialogs opened, and hands out the queued answers in
    // dialogAnswers.
    TestUi ui;

private:
    // Reset with each test, so the first sale of every test is sale-1.
    int saleNumber_ = 0;
};

} // namespace

// Only a closed activity gets its own message. An unknown id and the open activity written as
// "elsewhere" are both reported as not found on this device.
TEST_F(ClosureStateTest, LoadRefusesAnActivityThatIsNotOpenHere)
{
    writeActivity(QStringLiteral("closed"), QStringLiteral("cloturee"), QStringLiteral("2025-03-04T20:00:00.000"));
    writeActivity(QStringLiteral("elsewhere"), QStringLiteral("ouverte"), {}, 0, 8);
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("unknown"), QStringLiteral("Activité introuvable sur cet appareil.")},
        {QStringLiteral("elsewhere"), QStringLiteral("Activité introuvable sur cet appareil.")},
        {QStringLiteral("closed"), QStringLiteral("Cette activité est déjà clôturée.")},
    };
    for (const auto& [activityId, message] : cases) {
        ActivityClosurePageState state(kUser, activityId, QStringLiteral("CDF"));
        state.loadData();
        // Loading ends even when it is refused, so the screen does not stay in its loading state.
        EXPECT_FALSE(state.isLoading());
        EXPECT_EQ(state.loadError(), message) << activityId.toStdString();
    }
}

TEST_F(ClosureStateTest, LoadShowsTheActivityAndTheActiveCashiersSavedCount)
{
    activeCashier(QStringLiteral("2"), QStringLiteral("Jean-Baptiste"));
    // Two sales with 2 + 40 articles give the figures 2 tickets and 42 articles; the active
    // cashier 2 owns only the second sale.
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 3000}, {{"Coca", 2, 1500}});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste"), .total = 1200000,
          .mode = QStringLiteral("electronique")},
         {{"Caisse de bière", 40, 30000}});
    // The count is saved with "  RAS " and reloaded trimmed, which shows the justification is
    // stored trimmed.
    store.saveMyActivityCashierCount(kActivity, 2, 2, QStringLiteral("Jean-Baptiste"), QStringLiteral("r"), 1200000,
                                     QStringLiteral("  RAS "), kUser);

    const auto state = open();

    EXPECT_EQ(state->loadError(), std::nullopt);
    EXPECT_EQ(state->activeCashierName(), QStringLiteral("Jean-Baptiste"));
    EXPECT_EQ(state->activeCashierMatricule(), QStringLiteral("2"));
    EXPECT_EQ(state->startText(), QStringLiteral("05/03/2025 à 08:30")); // moved to the first sale
    EXPECT_EQ(state->figures().nombreVentes, 2);
    EXPECT_EQ(state->figures().articlesVendus, 42);
    EXPECT_EQ(state->currentCashierSalesCount(), 1);
    // Cashier 2's expected amount is the whole 1 200 000 even though that sale is marked
    // electronique.
    EXPECT_EQ(state->money(state->currentCashExpected()), QStringLiteral("1 200 000 FC"));
    // The saved count comes back in its plain number text, and its stored (trimmed) justification.
    EXPECT_EQ(state->amountText(), QStringLiteral("1200000.0"));
    EXPECT_EQ(state->justificationText(), QStringLiteral("RAS"));
    ASSERT_EQ(state->summaries().size(), 2u);
    // Summaries list Awa first. With no saved count, her count reads "Non renseigné" and her gap
    // "À contrôler"; Jean-Baptiste counted exactly, so his gap is 0 FC.
    EXPECT_EQ(state->summaryView(state->summaries()[0]).counted, QStringLiteral("Non renseigné"));
    EXPECT_EQ(state->summaryView(state->summaries()[0]).gap, QStringLiteral("À contrôler"));
    EXPECT_EQ(state->summaryView(state->summaries()[1]).gap, QStringLiteral("0 FC"));
}

TEST_F(ClosureStateTest, CountResultFollowsTheTypedAmount)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1200000});
    // The currency code is given in lower case yet shown as USD, with two decimals and a comma,
    // whereas CDF shows whole FC.
    const auto state = open(QStringLiteral("usd"));
    struct Case {
        QString typed;
        QString status;
        QString value;
        Tone tone;
    };
    // Traced cases: spaces only give nothing to compute. "1 200 000" reads grouped digits and
    // balances. A comma is a decimal point, so ",005" shows as +0,01 and ",99" as -0,01.
    // "1.200.000" cannot be read, so the count is 0 and the whole expected amount is short.
    const std::vector<Case> cases = {
        {QStringLiteral("  "), QStringLiteral("À calculer"), QStringLiteral("—"), Tone::Info},
        {QStringLiteral("1 200 000"), QStringLiteral("Caisse équilibrée"), QStringLiteral("0,00 USD"), Tone::Info},
        {QStringLiteral("1200000,005"), QStringLiteral("Excédent de caisse"), QStringLiteral("+0,01 USD"), Tone::Positive},
        {QStringLiteral("1200000.50"), QStringLiteral("Excédent de caisse"), QStringLiteral("+0,50 USD"), Tone::Positive},
        {QStringLiteral("1 199 999,99"), QStringLiteral("Déficit de caisse"), QStringLiteral("-0,01 USD"), Tone::Negative},
        // Unreadable: counted as 0.
        {QStringLiteral("1.200.000"), QStringLiteral("Déficit de caisse"), QStringLiteral("-1 200 000,00 USD"),
         Tone::Negative},
    };
    // Each setAmountText below emits changed once, because every case's text differs from the one
    // before.
    QSignalSpy redraws(state.get(), &ActivityClosurePageState::changed);
    for (const Case& c : cases) {
        state->setAmountText(c.typed);
        const ActivityClosurePageState::CountResult result = state->countResult();
        EXPECT_EQ(result.status, c.status) << c.typed.toStdString();
        EXPECT_EQ(result.value, c.value) << c.typed.toStdString();
        EXPECT_EQ(result.tone, c.tone) << c.typed.toStdString();
    }
    EXPECT_EQ(redraws.count(), static_cast<int>(cases.size()));
}

TEST_F(ClosureStateTest, SavingRefusesWithTheScreensMessagesAndSavesNothing)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    struct Case {
        QString amount;
        QString justification;
        QString message;
    };
    // Blank text asks for an amount. Unreadable, negative or infinite amounts are invalid even
    // with a justification. 990 against an expected 1000 needs a justification, and "   " trims to
    // nothing. "1000,01" is one centime over, which already needs one.
    const std::vector<Case> cases = {
        {QStringLiteral(" "), {}, kTypeAnAmount},
        {QStringLiteral("1.000.000"), {}, kInvalidAmount},
        {QStringLiteral("-5"), QStringLiteral("x"), kInvalidAmount},
        {QStringLiteral("inf"), QStringLiteral("x"), kInvalidAmount},
        {QStringLiteral("abc"), QStringLiteral("x"), kInvalidAmount},
        {QStringLiteral("990"), QStringLiteral("   "), kJustificationNeeded},
        {QStringLiteral("1000,01"), {}, kJustificationNeeded},
    };
    const auto state = open();
    for (const Case& c : cases) {
        saveCount(*state, c.amount, c.justification);
        EXPECT_EQ(ui.messages.lastText(), c.message) << c.amount.toStdString();
    }
    // No refused attempt writes a record.
    EXPECT_EQ(countOf(QStringLiteral("activite_caissier_clotures")), 0);

    // A cashier who sold nothing has nothing to count.
    activeCashier(QStringLiteral("5"), QStringLiteral("Mireille"));
    const auto idle = open();
    EXPECT_EQ(idle->currentCashierSalesCount(), 0);
    // Cashier 5 has no sales, so even a valid "0" is refused before anything is saved.
    saveCount(*idle, QStringLiteral("0"));
    EXPECT_EQ(ui.messages.lastText(), kNoSalesToCount);
    EXPECT_EQ(countOf(QStringLiteral("activite_caissier_clotures")), 0);
}

TEST_F(ClosureStateTest, SavingTwiceKeepsOneRecordAndShowsTheLatest)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    const auto state = open();

    // Saving goes through the same checks as the refusals above.
    saveCount(*state, QStringLiteral("1000,005")); // under one centime: no justification needed
    EXPECT_EQ(ui.messages.lastText(), kSaved);
    saveCount(*state, QStringLiteral("990"), QStringLiteral("Billet de 10 perdu"));
    EXPECT_EQ(ui.messages.lastText(), kSaved);

    // The second save replaced the first, so there is one record per cashier rather than a
    // history.
    const SqlRows records = db().query(QStringLiteral("SELECT * FROM activite_caissier_clotures"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][QStringLiteral("especes_comptees")], SqlValue(990.0));
    EXPECT_EQ(records[0][QStringLiteral("justification")], SqlValue("Billet de 10 perdu"));
    // The cashier name stored is taken from the active cashier preference set above.
    EXPECT_EQ(records[0][QStringLiteral("caissier_nom")], SqlValue("Awa"));
    // After saving, the screen shows the stored amount in its plain number text.
    EXPECT_EQ(state->amountText(), QStringLiteral("990.0"));
    // 990 against the expected 1000 marks the cashier as manquant.
    EXPECT_EQ(state->summaries().at(0).statutCaisse, statut_caisse::manquant);
    // The busy flag is cleared once the save finishes.
    EXPECT_FALSE(state->isBusy());
}

TEST_F(ClosureStateTest, AStoreRefusalOnSavingIsShownInTheScreensWords)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    const auto state = open();
    db().execute(QStringLiteral("UPDATE activites SET statut = 'cloturee'")); // closed from elsewhere meanwhile

    saveCount(*state, QStringLiteral("1000"));

    // The store's own reason is shown after the screen's prefix "Impossible d’enregistrer le bilan
    // : ".
    EXPECT_EQ(ui.messages.lastText(), QStringLiteral("Impossible d’enregistrer le bilan : Activité ouverte introuvable."));
    EXPECT_FALSE(state->isBusy());
}

TEST_F(ClosureStateTest, FinalClosureRefusalsComeBeforeTheRecap)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void(ActivityClosurePageState&)> act;
        QString message;
    };
    // Saves a count as if cashier id had done it, with reference text "r<id>" and no
    // justification.
    const auto countAs = [&](qint64 id, const QString& name, double amount) {
        store.saveMyActivityCashierCount(kActivity, id, id, name, QStringLiteral("r%1").arg(id), amount, std::nullopt,
                                         kUser);
    };
    // Ticking "last cashier" comes first: the unticked case fails on that check even though a
    // cashier is active.
    const auto tick = [](ActivityClosurePageState& state) { state.setLastCashier(true); };
    const std::vector<Case> cases = {
        {"box not ticked", [&] { activeCashier(QStringLiteral("1"), QStringLiteral("Awa")); },
         [](ActivityClosurePageState&) {},
         QStringLiteral("Confirme que tu es le dernier caissier avant la clôture définitive.")},
        {"no active cashier", [] {}, tick, QStringLiteral("Impossible d’identifier le caissier connecté.")},
        {"active cashier without id", [&] { activeCashier(QString(), QStringLiteral("Awa")); }, tick,
         QStringLiteral("Impossible d’identifier le caissier connecté.")},
        {"id that is not a number", [&] { activeCashier(QStringLiteral("A-1"), QStringLiteral("Awa")); }, tick,
         QStringLiteral("Identifiant du caissier connecté invalide.")},
        {"own count never saved",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .total = 1000});
         },
         tick, kSaveFirst},
        {"amount edited after saving",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .total = 1000});
             countAs(1, QStringLiteral("Awa"), 1000);
         },
         [&](ActivityClosurePageState& state) {
             state.setAmountText(QStringLiteral("1000,01"));
             tick(state);
         },
         kSaveFirst},
        {"justification edited after saving",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .total = 1000});
             countAs(1, QStringLiteral("Awa"), 1000);
         },
         [&](ActivityClosurePageState& state) {
             state.setJustificationText(QStringLiteral("Finalement, un écart"));
             tick(state);
         },
         kSaveFirst},
        {"a cashier who sold and never counted",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 1000});
             sell({.caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste"), .total = 500});
             countAs(1, QStringLiteral("Awa"), 1000);
         },
         tick, QStringLiteral("Clôture impossible : bilans manquants pour Jean-Baptiste.")},
        {"two cashiers with the same name",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 1000});
             sell({.caissierId = 2, .caissierNom = QStringLiteral("Awa"), .total = 500});
             countAs(1, QStringLiteral("Awa"), 1000);
         },
         tick, QStringLiteral("Clôture impossible : bilans manquants pour Awa.")},
        // Sales made without an identified cashier can never be counted: the activity cannot close.
        {"sales of an unidentified cashier",
         [&] {
             activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
             sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 1000});
             // Sales with no cashier id and an empty name are reported under "Caissier non
             // identifié".
             sell({.caissierId = std::nullopt, .caissierNom = QString(), .total = 700});
             countAs(1, QStringLiteral("Awa"), 1000);
         },
         tick, QStringLiteral("Clôture impossible : bilans manquants pour Caissier non identifié.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sales, counts and active cashier prefs are cleared between cases; the activity itself
        // stays open because no case closes it.
        db().execute(QStringLiteral("DELETE FROM ventes"));
        db().execute(QStringLiteral("DELETE FROM activite_caissier_clotures"));
        platform.preferences().remove(QStringLiteral("active_caissier_id"));
        platform.preferences().remove(QStringLiteral("active_caissier_nom"));
        c.arrange();
        const auto state = open();
        c.act(*state);
        // The spy is attached after the act step, so it counts only emissions from the closure
        // attempt.
        QSignalSpy closed(state.get(), &ActivityClosurePageState::closed);

        // confirmAndClose returns a task; awaitTask runs it until it finishes.
        awaitTask(state->confirmAndClose());

        EXPECT_EQ(ui.messages.lastText(), c.message);
        // An empty dialog list proves the refusal happened before the recap dialog was opened.
        EXPECT_TRUE(ui.dialogs.dialogContents.empty());
        EXPECT_EQ(closed.count(), 0);
        EXPECT_EQ(statutOfActivity(), QStringLiteral("ouverte"));
    }
}

TEST_F(ClosureStateTest, RecapSumsTheCountsAndListsTheCashiersOffTheirTurnover)
{
    // Mireille is cashier 3 and made no sales.
    activeCashier(QStringLiteral("3"), QStringLiteral("Mireille")); // sold nothing: may still close
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 10000});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Ben"), .total = 2000});
    sell({.caissierId = 4, .caissierNom = QStringLiteral("Dan"), .total = 500});
    // Awa counted 8500 against 10000 (-1500). Ben counted 2250.5 against 2000 (+250.5). Dan
    // counted his exact 500.
    store.saveMyActivityCashierCount(kActivity, 1, 1, "Awa", "r1", 8500, QStringLiteral("Billet manquant"), kUser);
    store.saveMyActivityCashierCount(kActivity, 2, 2, "Ben", "r2", 2250.5, QStringLiteral("Pourboire"), kUser);
    store.saveMyActivityCashierCount(kActivity, 4, 4, "Dan", "r4", 500, std::nullopt, kUser);
    const auto state = open();
    state->setLastCashier(true);
    // Queued answers are consumed in order by the dialogs that open; false is the recap's decline
    // button.
    ui.dialogs.dialogAnswers.push_back(false); // "Vérifier encore"

    // The recap can be read before closing starts; it does not depend on confirmAndClose.
    const ClosureRecap recap = state->recap();
    awaitTask(state->confirmAndClose());

    EXPECT_EQ(recap.turnover, QStringLiteral("12 500 FC"));
    EXPECT_EQ(recap.countedTotal, QStringLiteral("11 251 FC")); // 11250.5, whole francs
    // Three cashiers made sales (Awa, Ben, Dan) and Mireille is not counted; each of the three
    // saved a count.
    EXPECT_EQ(recap.cashiersLine, QStringLiteral("3 caissier(s) · 3 bilan(s) enregistré(s)"));
    // Dan has no gap, so only two cashiers are listed to check.
    EXPECT_EQ(recap.gapsBadge, QStringLiteral("2 à vérifier"));
    ASSERT_EQ(recap.gaps.size(), 2u);
    EXPECT_EQ(recap.gaps[0].name, QStringLiteral("Awa"));
    EXPECT_EQ(recap.gaps[0].status, QStringLiteral("MANQUANT"));
    EXPECT_EQ(recap.gaps[0].difference, QStringLiteral("-1 500 FC"));
    EXPECT_TRUE(recap.gaps[0].shortfall);
    // Ben's +250.5 is rounded to whole francs as +251, and a surplus is not a shortfall.
    EXPECT_EQ(recap.gaps[1].difference, QStringLiteral("+251 FC"));
    EXPECT_FALSE(recap.gaps[1].shortfall);

    // Answered "Vérifier encore": shown once, not dismissible, and nothing closed.
    ASSERT_EQ(ui.dialogs.dialogContents.size(), 1u);
    EXPECT_EQ(ui.dialogs.dialogContents[0], QStringLiteral("closureRecap"));
    // The recap cannot be dismissed without choosing an answer.
    EXPECT_FALSE(ui.dialogs.dialogOptions[0].dismissible);
    EXPECT_EQ(statutOfActivity(), QStringLiteral("ouverte"));
    EXPECT_FALSE(state->isBusy());
}

TEST_F(ClosureStateTest, TwoCashiersCountTheSecondClosesAndTheReportPrints)
{
    PreferencesStore& preferences = platform.preferences();
    // These three preferences and the logo below become the report's header lines and image.
    preferences.setString(QStringLiteral("company_name"), QStringLiteral("Snack-Bar Le Baobab Doré"));
    preferences.setString(QStringLiteral("company_address"), QStringLiteral("Av. du Commerce 12, Gombe"));
    preferences.setString(QStringLiteral("phone"), QStringLiteral("+243 812 345 678"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    const QString logoPath = platform.root() + QStringLiteral("/logo.png");
    ASSERT_TRUE(logo.save(logoPath));
    preferences.setString(QStringLiteral("company_logo"), logoPath);
    // Selects POS-58 as the printer; raw jobs sent to it are recorded by platform.rawPrinting().
    DesktopPrinterService::instance().connectAndSave(QStringLiteral("POS-58"));

    // Awa: cash, and Mobile Money paid in dollars; Jean-Baptiste: cash with VAT, and a cancelled sale.
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 3000}, {{"Coca-Cola 33cl", 2, 1500}});
    sell({.caissierId = 1, .caissierNom = QStringLiteral("Awa"), .total = 8500, .mode = QStringLiteral("electronique")},
         {{"Brochettes de chèvre grillées au feu de bois", 1, 7000}, {"Eau", 3, 500}});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste"), .total = 6000, .tva = true, .totalTtc = 6960.0},
         {{"Coca-Cola 33cl", 4, 1500}});
    sell({.caissierId = 2, .caissierNom = QStringLiteral("Jean-Baptiste"), .total = 10000,
          .status = QStringLiteral("cancelled")},
         {{"Eau", 20, 500}});
    // sale-2 is marked as paid with 3.0 USD, yet the report still shows its 8500 FC under
    // MOBILE/CARTE.
    db().execute(QStringLiteral("UPDATE ventes SET devise_paiement = 'USD', montant_recu_saisi = 3.0 WHERE id = 'sale-2'"));

    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    const auto first = open();
    // 11 500 equals Awa's turnover, so the save succeeds without a justification.
    saveCount(*first, QStringLiteral("11 500"));
    ASSERT_EQ(ui.messages.lastText(), kSaved);

    activeCashier(QStringLiteral("2"), QStringLiteral("Jean-Baptiste"));
    const auto second = open();
    // 6900 against 6960 is a 60 FC gap, so a justification is required.
    saveCount(*second, QStringLiteral("6900"), QStringLiteral("Erreur de rendu"));
    ASSERT_EQ(ui.messages.lastText(), kSaved);
    second->setLastCashier(true);
    // The queued true confirms the recap.
    ui.dialogs.dialogAnswers.push_back(true);
    // The clock at closing becomes the report's Cloture time.
    platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(22, 15)));
    QSignalSpy closed(second.get(), &ActivityClosurePageState::closed);

    awaitTask(second->confirmAndClose());

    EXPECT_EQ(ui.messages.lastText(), kClosedAndPrinted);
    ASSERT_EQ(closed.count(), 1);
    // The closed signal carries the id of the newly opened activity as its first argument.
    const QString nextId = closed.at(0).at(0).toString();
    EXPECT_EQ(statutOfActivity(), QStringLiteral("cloturee"));
    const std::optional<SqlRow> next = store.getOpenActivity(kUser);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ((*next)[QStringLiteral("id")], SqlValue(nextId));
    // The new activity id is a random (version 4) UUID.
    EXPECT_EQ(QUuid::fromString(nextId).version(), QUuid::Random);

    // Lines are 32 characters wide. Products are summed by name over non-cancelled sales: Coca
    // 2+4=6, Eau 3 and Brochettes 1, listed from the largest quantity down, with the name cut to
    // 27 characters. Cash is 3000 + 6960 = 9960, mobile is 8500 and the total is 18460 over 3
    // tickets and 10 articles.
    const QString report = QStringLiteral(
        "Snack-Bar Le Baobab Doré\n"
        "Av. du Commerce 12, Gombe\n"
        "+243 812 345 678\n"
        "\n"
        "================================\n"
        "       RAPPORT D'ACTIVITE\n"
        "   Debut : 05/03/2025 à 08:30\n"
        "  Cloture : 05/03/2025 à 22:15\n"
        "================================\n"
        "PRODUIT                      QTE\n"
        "--------------------------------\n"
        "Coca-Cola 33cl                 6\n"
        "Eau                            3\n"
        "Brochettes de chèvre grillé    1\n"
        "--------------------------------\n"
        "TICKETS :                      3\n"
        "ARTICLES :                    10\n"
        "--------------------------------\n"
        "ESPECES :               9 960 FC\n"
        "MOBILE/CARTE :          8 500 FC\n"
        "TOTAL :                18 460 FC\n"
        "================================\n"
        "PAR CAISSIER\n"
        "Awa\n"
        "  2 vente(s)           11 500 FC\n"
        "Jean-Baptiste\n"
        "  1 vente(s)            6 960 FC\n"
        "================================\n");
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
    EXPECT_EQ(platform.rawPrinting().jobs[0].first, QStringLiteral("POS-58"));
    // The printed bytes must match TicketBuilder's output for the logo bytes at width 300 and this
    // text.
    EXPECT_EQ(platform.rawPrinting().jobs[0].second,
              TicketBuilder::buildDailyReport(generateLogoBytes(logoPath, 300), report));
}

TEST_F(ClosureStateTest, ClosureWithoutAWorkingPrinterStillClosesAndSaysSo)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    store.saveMyActivityCashierCount(kActivity, 1, 1, "Awa", "r1", 1000, std::nullopt, kUser);
    // The closure goes ahead in both cases and only the closing message changes.
    const std::vector<std::pair<const char*, std::function<void()>>> printers = {
        {"no printer chosen", [] {}},
        {"the spooler refuses the job",
         [&] {
             DesktopPrinterService::instance().connectAndSave(QStringLiteral("POS-58"));
             // Makes the raw print call fail with this reason after the printer is chosen.
             platform.rawPrinting().failure = QStringLiteral("Printer is offline");
         }},
    };
    for (const auto& [name, arrange] : printers) {
        SCOPED_TRACE(name);
        arrange();
        const auto state = open();
        state->setLastCashier(true);
        ui.dialogs.dialogAnswers.push_back(true);
        QSignalSpy closed(state.get(), &ActivityClosurePageState::closed);

        awaitTask(state->confirmAndClose());

        EXPECT_EQ(ui.messages.lastText(), kClosedNotPrinted);
        EXPECT_EQ(closed.count(), 1);
        EXPECT_EQ(statutOfActivity(), QStringLiteral("cloturee"));
        // No job is recorded either when no printer was chosen or when the print fails.
        EXPECT_TRUE(platform.rawPrinting().jobs.empty());
        // The next round closes the activity opened by this one.
        db().execute(QStringLiteral("UPDATE activites SET statut = 'ouverte' WHERE id = ?"), {kActivity});
        db().execute(QStringLiteral("DELETE FROM activites WHERE id <> ?"), {kActivity});
    }
}

TEST_F(ClosureStateTest, StoreRefusalAfterTheRecapKeepsTheScreenOpen)
{
    // Nobody sold: the cashier may ask for the closure, but the store has no count to close with.
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    const auto state = open();
    // With no sales the cashier owes no count, so the screen-side checks pass and the store is the
    // one that refuses.
    EXPECT_EQ(state->currentCashierSalesCount(), 0);
    state->setLastCashier(true);
    ui.dialogs.dialogAnswers.push_back(true);
    QSignalSpy closed(state.get(), &ActivityClosurePageState::closed);

    awaitTask(state->confirmAndClose());

    // The store's reason is shown after the prefix "Erreur pendant la clôture : ".
    EXPECT_EQ(ui.messages.lastText(),
              QStringLiteral("Erreur pendant la clôture : Clôture impossible : aucun bilan individuel enregistré."));
    EXPECT_EQ(closed.count(), 0);
    EXPECT_FALSE(state->isBusy());
    EXPECT_EQ(statutOfActivity(), QStringLiteral("ouverte"));
    // No new activity was opened by the failed closure.
    EXPECT_EQ(countOf(QStringLiteral("activites")), 1);
}

TEST_F(ClosureStateTest, ASignOutDuringTheRecapClosesNothing)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    store.saveMyActivityCashierCount(kActivity, 1, 1, "Awa", "r1", 1000, std::nullopt, kUser);
    const auto state = open();
    state->setLastCashier(true);
    // A shown widget lets the recap open as a real dialog, so the test can press its confirm
    // button while confirmAndClose waits.
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    ui.dialogs.liveScreen = &screen;

    auto closure = state->confirmAndClose();
    QPushButton* confirm = screen.findChild<QPushButton*>(QStringLiteral("recapConfirmButton"));
    ASSERT_NE(confirm, nullptr);
    // The closure rechecks the signed-in user only after the recap is confirmed, so this removal
    // makes it fail and leaves the activity open.
    platform.preferences().remove(QStringLiteral("user_id")); // signed out while the recap was open
    confirm->click();
    awaitTask(std::move(closure));

    EXPECT_EQ(statutOfActivity(), QStringLiteral("ouverte"));
    EXPECT_TRUE(ui.messages.lastText().startsWith(QStringLiteral("Erreur pendant la clôture : ")));
}

TEST_F(ClosureStateTest, ScreenGoneDuringTheRecapStopsQuietly)
{
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    sell({.caissierId = 1, .total = 1000});
    store.saveMyActivityCashierCount(kActivity, 1, 1, "Awa", "r1", 1000, std::nullopt, kUser);
    auto state = open();
    state->setLastCashier(true);
    QWidget screen;
    screen.resize(900, 700);
    screen.show();
    ui.dialogs.liveScreen = &screen;
    const size_t messagesBefore = ui.messages.shown.size();

    auto closure = state->confirmAndClose();
    // The state is destroyed while the recap is still waiting for an answer.
    state.reset();
    QPushButton* confirm = screen.findChild<QPushButton*>(QStringLiteral("recapConfirmButton"));
    ASSERT_NE(confirm, nullptr);
    // Confirming after the state is gone lets the task resume; it must end without closing
    // anything or showing a message.
    confirm->click();
    awaitTask(std::move(closure));

    EXPECT_EQ(statutOfActivity(), QStringLiteral("ouverte"));
    EXPECT_EQ(ui.messages.shown.size(), messagesBefore);
}
