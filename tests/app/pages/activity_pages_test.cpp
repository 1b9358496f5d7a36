// The closure and history screens as a cashier uses them: what they draw from their state, the
// controls that appear and lock, and the taps that save, close and open the details.
//
// With BRINDOVEL_SCREENSHOTS set to a folder, each test also leaves a picture of the screen there.

#include "app/database/ledger_fixture.h"
#include "pages/activity_closure_page.h"
#include "pages/activity_closure_page_state.h"
#include "pages/activity_history_page.h"
#include "support/await_task.h"
#include "support/test_ui.h"
#include "ui/navigation_stack.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Every sale made by sell() belongs to this activity.
const QString kActivity = QStringLiteral("a2222222-2222-4222-8222-222222222222");

class ActivityPagesTest : public LedgerTest {
protected:
    // root is the bottom of the navigator, which is why a depth of 1 after a closure means the
    // screen was popped. The clock is set to the evening of the sale day.
    void SetUp() override
    {
        LedgerTest::SetUp();
        theme::apply(*qApp);
        platform.preferences().setInt(QStringLiteral("user_id"), kUser);
        platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(21, 40)));
        ui.navigator.push(&root);
    }

    // These are the preferences the closure screen reads for the connected cashier. Without them
    // it shows "Caissier non identifié".
    void activeCashier(const QString& id, const QString& name)
    {
        platform.preferences().setString(QStringLiteral("active_caissier_id"), id);
        platform.preferences().setString(QStringLiteral("active_caissier_nom"), name);
    }

    // Sale N gets the id sale-N and the time (8 + N):15, so sales stay in order. Its single item
    // line counts two units, which is why three sales show "6 unités".
    void sell(qint64 cashierId, const QString& name, double total, const QString& mode = QStringLiteral("cash"))
    {
        SaleSpec spec{.caissierId = cashierId, .caissierNom = name, .total = total, .mode = mode};
        spec.id = QStringLiteral("sale-%1").arg(++sales_);
        spec.activityId = kActivity;
        spec.date = QStringLiteral("2025-03-05T%1:15:00.000").arg(8 + sales_, 2, 10, QLatin1Char('0'));
        store.insertVenteWithItems(saleRow(spec), {lineRow(spec.id, sales_, 2, total / 2)});
    }

    // Opens a screen the way the till menu does, at a desktop size, and lets its first load run.
    template <typename Page>
    Page* show(Page* page, QSize size = {1100, 900})
    {
        page->resize(size);
        page->show();
        ui.navigator.push(page);
        QCoreApplication::processEvents();
        return page;
    }

    // A missing child fails the test with its name but still returns null, so callers check it
    // before use.
    template <typename T = QWidget>
    static T* child(QWidget* screen, const QString& name)
    {
        T* found = screen->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // A missing label yields an empty string, so the comparison fails instead of crashing.
    static QString textOf(QWidget* screen, const QString& name)
    {
        QLabel* label = child<QLabel>(screen, name);
        return label ? label->text() : QString();
    }

    // Runs what the taps queued, and lets the cards a redraw replaced go away.
    static void settle()
    {
        // A shown card queues its layout, which queues the scroll area's: a few rounds settle them.
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::processEvents();
            // processEvents does not run deferred deletes, and cards left by deleteLater would
            // otherwise still be counted by findChildren.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Does nothing unless the variable is set. It settles first so the picture shows the finished
    // layout.
    static void picture(QWidget* screen, const QString& name)
    {
        const QString folder = qEnvironmentVariable("BRINDOVEL_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        settle();
        screen->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TestUi ui;
    QWidget root;

private:
    int sales_ = 0;
};

} // namespace

// Awa's reference of 20 000 covers her cash and electronic sales together, while Jean-Baptiste's 5
// 000 counts only in the activity's turnover of 25 000.
TEST_F(ActivityPagesTest, ClosureScreenDrawsTheActivityAndFollowsTheTypedAmount)
{
    store.createActivity(kUser, kActivity);
    sell(1, QStringLiteral("Awa"), 12000);
    sell(1, QStringLiteral("Awa"), 8000, QStringLiteral("electronique"));
    sell(2, QStringLiteral("Jean-Baptiste"), 5000);
    // Jean-Baptiste's count is already saved before the screen opens. The test expects two summary
    // cards.
    store.saveMyActivityCashierCount(kActivity, 2, 2, QStringLiteral("Jean-Baptiste"), QStringLiteral("r2"), 4500,
                                     QStringLiteral("Billet déchiré"), kUser);
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));

    auto* page = show(new ActivityClosurePage(kUser, kActivity, QStringLiteral("CDF")));

    EXPECT_TRUE(page->isWide());
    EXPECT_EQ(textOf(page, QStringLiteral("cashierName")), QStringLiteral("Awa"));
    EXPECT_EQ(textOf(page, QStringLiteral("cashierMatricule")), QStringLiteral("Matricule : 1"));
    EXPECT_EQ(textOf(page, QStringLiteral("activityTurnover")), QStringLiteral("25 000 FC"));
    EXPECT_EQ(textOf(page, QStringLiteral("activitySales")), QStringLiteral("3 tickets"));
    EXPECT_EQ(textOf(page, QStringLiteral("activityArticles")), QStringLiteral("6 unités"));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("summaryCard")).size(), 2);
    EXPECT_EQ(textOf(page, QStringLiteral("referenceAmount")), QStringLiteral("20 000 FC"));
    EXPECT_FALSE(child(page, QStringLiteral("noSalesPanel"))->isVisible());
    EXPECT_TRUE(child(page, QStringLiteral("countingPanel"))->isVisible());
    // The closure button only shows once the last cashier confirms.
    EXPECT_FALSE(child(page, QStringLiteral("finalCloseButton"))->isVisible());

    // The result box follows each key typed.
    const std::vector<std::tuple<QString, QString, QString>> typed = {
        {QStringLiteral(""), QStringLiteral("À CALCULER"), QStringLiteral("—")},
        {QStringLiteral("19 500"), QStringLiteral("DÉFICIT DE CAISSE"), QStringLiteral("-500 FC")},
        {QStringLiteral("20000"), QStringLiteral("CAISSE ÉQUILIBRÉE"), QStringLiteral("0 FC")},
        {QStringLiteral("20100,5"), QStringLiteral("EXCÉDENT DE CAISSE"), QStringLiteral("+101 FC")},
    };
    auto* amount = child<QLineEdit>(page, QStringLiteral("amountField"));
    for (const auto& [keys, status, value] : typed) {
        SCOPED_TRACE(keys.toStdString());
        // Clearing first makes each row's keys the whole amount rather than appending to the
        // previous one.
        amount->clear();
        QTest::keyClicks(amount, keys);
        EXPECT_EQ(textOf(page, QStringLiteral("resultStatus")), status);
        EXPECT_EQ(textOf(page, QStringLiteral("resultValue")), value);
    }
    picture(page, QStringLiteral("closure_wide"));
    picture(child(page, QStringLiteral("closureContent")), QStringLiteral("closure_wide_whole"));

    child<QCheckBox>(page, QStringLiteral("lastCashierBox"))->click();
    EXPECT_TRUE(child(page, QStringLiteral("finalCloseButton"))->isVisible());

    // Narrow: the counting panel goes under the payment panel and the path line hides.
    page->resize(700, 900);
    EXPECT_FALSE(page->isWide());
    EXPECT_FALSE(child(page, QStringLiteral("closurePath"))->isVisible());
    picture(page, QStringLiteral("closure_narrow"));
}

// With no active cashier there is nothing to count. A forced close stops at a message, opens no
// dialog and leaves the activity open.
TEST_F(ActivityPagesTest, ClosureScreenWithoutAnIdentifiedCashierHasNothingToCountAndCannotClose)
{
    store.createActivity(kUser, kActivity);
    sell(1, QStringLiteral("Awa"), 3000);

    auto* page = show(new ActivityClosurePage(kUser, kActivity, QStringLiteral("CDF")));

    EXPECT_EQ(textOf(page, QStringLiteral("cashierName")), QStringLiteral("Caissier non identifié"));
    EXPECT_EQ(textOf(page, QStringLiteral("cashierMatricule")), QStringLiteral("Matricule : —"));
    EXPECT_TRUE(child(page, QStringLiteral("noSalesPanel"))->isVisible());
    EXPECT_FALSE(child(page, QStringLiteral("countingPanel"))->isVisible());
    picture(page, QStringLiteral("closure_no_cashier"));

    child<QCheckBox>(page, QStringLiteral("lastCashierBox"))->click();
    child<QPushButton>(page, QStringLiteral("finalCloseButton"))->click();
    QCoreApplication::processEvents();

    EXPECT_EQ(ui.messages.lastText(), QStringLiteral("Impossible d’identifier le caissier connecté."));
    EXPECT_TRUE(ui.dialogs.dialogContents.empty());
    EXPECT_EQ(*rowOf(QStringLiteral("activites"), kActivity)[QStringLiteral("statut")].text(), QStringLiteral("ouverte"));
}

// pushForResult lets the test await what the screen returns on closing. Typing 11 000 against 12
// 000 in sales gives a shortfall, so the saved card reads MANQUANT.
TEST_F(ActivityPagesTest, TheLastCashierSavesClosesAndTheScreenEndsWithTheNextActivity)
{
    store.createActivity(kUser, kActivity);
    sell(1, QStringLiteral("Awa"), 12000);
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    auto* page = new ActivityClosurePage(kUser, kActivity, QStringLiteral("CDF"));
    page->resize(1100, 900);
    page->show();
    QCoro::Task<QVariant> result = ui.navigator.pushForResult(page);
    QCoreApplication::processEvents();

    QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("amountField")), QStringLiteral("11 000"));
    QTest::keyClicks(child<QPlainTextEdit>(page, QStringLiteral("justificationField")),
                     QStringLiteral("Monnaie rendue en trop"));
    child<QPushButton>(page, QStringLiteral("saveCountButton"))->click();
    settle();
    EXPECT_TRUE(ui.messages.lastText().startsWith(QStringLiteral("Bilan individuel enregistré.")));
    // The saved count shows on the cashier's card after the reload.
    EXPECT_EQ(child<QLabel>(page, QStringLiteral("summaryStatus"))->text(), QStringLiteral("MANQUANT"));

    child<QCheckBox>(page, QStringLiteral("lastCashierBox"))->click();
    // The queued true answers the closure confirmation. Afterwards the recap dialog was shown, the
    // activity is closed, a new open activity exists with the returned id, and only root remains
    // on the navigator.
    ui.dialogs.dialogAnswers.push_back(true);
    child<QPushButton>(page, QStringLiteral("finalCloseButton"))->click();
    const QVariant nextActivity = awaitTask(std::move(result));

    ASSERT_TRUE(nextActivity.isValid());
    EXPECT_EQ(ui.dialogs.dialogContents, std::vector<QString>{QStringLiteral("closureRecap")});
    EXPECT_EQ(*rowOf(QStringLiteral("activites"), kActivity)[QStringLiteral("statut")].text(), QStringLiteral("cloturee"));
    const std::optional<SqlRow> open = store.getOpenActivity(kUser);
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ((*open)[QStringLiteral("id")], SqlValue(nextActivity.toString()));
    EXPECT_EQ(ui.navigator.depth(), 1);
}

// A real NavigationStack in a shown window is used so that Escape and the back arrow go through
// actual widgets. The closed printer gate keeps the closure busy while the test tries to leave.
TEST_F(ActivityPagesTest, WhileTheClosureRunsNeitherEscapeNorTheBackArrowLeavesTheScreen)
{
    store.createActivity(kUser, kActivity);
    sell(1, QStringLiteral("Awa"), 12000);
    activeCashier(QStringLiteral("1"), QStringLiteral("Awa"));
    platform.preferences().setString(QStringLiteral("usb_printer_name"), QStringLiteral("POS-80"));
    platform.rawPrinting().closeGate(); // the report waits at the printer
    QWidget window;
    auto* stack = new NavigationStack([] { return new QWidget; }, &window);
    stack->resize(1100, 900);
    window.resize(1100, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stack->push(new QWidget); // the till
    // install hands back the previous services, which are restored at the end of the test.
    const ui::Services previous = ui::install({stack, &ui.messages, &ui.dialogs});
    auto* page = new ActivityClosurePage(kUser, kActivity, QStringLiteral("CDF"));
    QCoro::Task<QVariant> result = stack->pushForResult(page);
    settle();
    auto* back = child<QToolButton>(page, QStringLiteral("backButton"));
    ASSERT_TRUE(back && back->isVisible());

    QTest::keyClicks(child<QLineEdit>(page, QStringLiteral("amountField")), QStringLiteral("12000"));
    child<QPushButton>(page, QStringLiteral("saveCountButton"))->click();
    settle();
    child<QCheckBox>(page, QStringLiteral("lastCashierBox"))->click();
    ui.dialogs.dialogAnswers.push_back(true);
    child<QPushButton>(page, QStringLiteral("finalCloseButton"))->click();
    // Waits up to two seconds for the closure to start. If it never does, the last message
    // explains why.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->state().isBusy(); }, 2000)) << ui.messages.lastText().toStdString();
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(back->isEnabled());
    back->click(); // a disabled arrow: as a finger on it would
    // Emitting clicked directly bypasses the disabled state, so the page itself must refuse to
    // leave.
    QMetaObject::invokeMethod(back, "clicked");
    settle();
    EXPECT_EQ(stack->top(), page) << "the screen stays while the report prints";

    // Opening the gate lets the single print job finish and the closure return the next activity.
    platform.rawPrinting().openGate();
    const QVariant nextActivity = awaitTask(std::move(result));
    EXPECT_TRUE(nextActivity.isValid()) << "the till learns the next activity";
    EXPECT_EQ(platform.rawPrinting().jobs.size(), 1u);
    ui::install(previous);
}

// An id with no stored activity shows the load error and a retry button in place of the scrolling
// content.
TEST_F(ActivityPagesTest, ClosureScreenShowsItsLoadErrorWithARetry)
{
    auto* page = show(new ActivityClosurePage(kUser, QStringLiteral("missing"), QStringLiteral("CDF")));

    EXPECT_EQ(textOf(page, QStringLiteral("loadErrorText")), QStringLiteral("Activité introuvable sur cet appareil."));
    EXPECT_TRUE(child(page, QStringLiteral("retryButton"))->isVisible());
    EXPECT_FALSE(child(page, QStringLiteral("closureScroll"))->isVisible());

    // The activity appears (written meanwhile): a retry shows it.
    store.createActivity(kUser, QStringLiteral("missing"));
    child<QPushButton>(page, QStringLiteral("retryButton"))->click();
    // The content shows right after the click, with no event processing in between.
    EXPECT_TRUE(child(page, QStringLiteral("closureScroll"))->isVisible());
}

// Twelve closed activities at a narrow width show ten cards and a toggle that names the total.
TEST_F(ActivityPagesTest, HistoryListsEveryClosedActivityBehindTheToggleAndOpensTheDetails)
{
    for (int day = 1; day <= 12; ++day) {
        const QString id = QStringLiteral("closed-%1").arg(day);
        writeActivity(id, QStringLiteral("cloturee"),
                      QStringLiteral("2025-02-%1T21:00:00.000").arg(day, 2, 10, QLatin1Char('0')), day % 2);
    }

    auto* page = show(new ActivityHistoryPage(kUser, QStringLiteral("CDF")), {700, 900});

    EXPECT_EQ(textOf(page, QStringLiteral("historyCount")), QStringLiteral("12 activités enregistrées"));
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("historyCard")).size(), 10);
    auto* toggle = child<QPushButton>(page, QStringLiteral("historyToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Voir tout (12 activités)"));
    picture(page, QStringLiteral("history"));

    toggle->click();
    settle();
    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("historyCard")).size(), 12);
    // The toggle is looked up again because the redraw may have replaced it.
    toggle = child<QPushButton>(page, QStringLiteral("historyToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Afficher seulement les 10 dernières"));

    // A tap anywhere on a card opens that activity's details as a sheet.
    QWidget* first = page->findChildren<QWidget*>(QStringLiteral("historyCard")).value(0);
    ASSERT_NE(first, nullptr);
    ui.dialogs.sheetAnswers.push_back(QVariant());
    // A click near the card's corner, away from any inner control, must still open one details
    // sheet.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.dialogs.sheetOptions.size(), 1u);
}

TEST_F(ActivityPagesTest, HistoryWithoutClosedActivitiesSaysSo)
{
    // An activity that is still open does not count as history, so the empty title shows and no
    // cards are drawn.
    writeActivity(QStringLiteral("still-open"), QStringLiteral("ouverte"));

    auto* page = show(new ActivityHistoryPage(kUser, QStringLiteral("CDF")), {700, 900});

    EXPECT_TRUE(child(page, QStringLiteral("historyEmptyTitle"))->isVisible());
    EXPECT_TRUE(page->findChildren<QWidget*>(QStringLiteral("historyCard")).isEmpty());
}
