// Cashiers: the code check, the active cashier, the picker with its code pad, the till lock, and the
// wait that wrong codes in a row impose on both.

#include "database/db_helper.h"
#include "pages/caissiers/cashier_lock_page.h"
#include "pages/caissiers/cashier_lock_page_state.h"
#include "pages/caissiers/pin_pad_dialog.h"
#include "pages/caissiers/select_caissier_page.h"
#include "pages/caissiers/select_caissier_page_state.h"
#include "platform/app_error.h"
#include "services/caissier_service.h"
#include "services/debug_log_service.h"
#include "services/pin_attempts.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/screenshot.h"
#include "support/test_platform.h"
#include "support/test_ui.h"
#include "ui/navigation_stack.h"
#include "ui/theme.h"
#include "ui/window_dialog_host.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// User id of the signed-in merchant; several tests use kMerchant + 1 as a merchant with no cashier
// rows.
constexpr qint64 kMerchant = 7;

// Digests computed outside the till (sha256sum of code + "|" + salt).
const char* const kAwaDigest = "d0c81c761404a2887128752f9f30868e3fba2a9d38850bc88c9d340fa17cd7b0";   // 1234|abc
const char* const kSpacedDigest = "342d97967ea27cc3bdc0a31ebcc3cbf3bac8672a993bed2ba6631b94d156603f"; // 1234| s
const char* const kJeanDigest = "95832d1eae95f638a293ed4d03ebd7d05dccd0af5a06c9a01302a7afa6e995c9";  // 5678|sel-jb

// Builds one cashier row as replaceCaissiers takes it; salt and digest are JSON so a row can carry
// null for either, and actif defaults to 1, an active cashier.
nlohmann::json caissier(qint64 id, const char* nom, nlohmann::json salt, nlohmann::json hash, int actif = 1)
{
    return {{"id", id}, {"nom", nom}, {"pin_salt", std::move(salt)}, {"pin_hash", std::move(hash)}, {"actif", actif}};
}

// A signed-in merchant whose cashiers are Awa (1234), Jean-Baptiste (5678), and a few odd rows.
struct Merchant {
    // Signs the merchant in through the preferences, opens that user's store and replaces its
    // cashiers. The rows cover an inactive cashier, an upper-case digest, a missing salt, a
    // missing digest, a salt with a leading space, two cashiers named Jean with different codes
    // and a quote in a name, with ids out of order.
    Merchant()
    {
        platform.preferences().setInt("user_id", kMerchant);
        platform.preferences().setString("api_token", "brindovel-protected:test:abc");
        DBHelper::instance().initForUser(kMerchant);
        DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array({
            caissier(3, "Jean-Baptiste", "sel-jb", kJeanDigest),
            caissier(1, "Awa", "abc", kAwaDigest),
            caissier(4, "Patrice", "abc", kAwaDigest, 0),
            caissier(5, "Majuscule", "abc", QString(kAwaDigest).toUpper().toStdString()),
            caissier(6, "Sans sel", nullptr, kAwaDigest),
            caissier(8, "Sans empreinte", "abc", nullptr),
            caissier(9, "Espacé", " s", kSpacedDigest),
            caissier(10, "Jean", "abc", kAwaDigest),
            caissier(11, "Jean", "sel-jb", kJeanDigest),
            caissier(12, "O'Neil", "abc", kAwaDigest),
        }));
    }
    // Tests reach the preferences and the fake clock through this member, for instance to switch
    // user_id or advance time mid-test.
    TestPlatform platform;
};

// Reduces verifyPin's matched row to its id, or nullopt when no row matched, so the table below
// compares plain ids.
std::optional<qint64> verifiedId(const QString& nom, const QString& code)
{
    const std::optional<SqlRow> row = CaissierService::verifyPin(nom, code, kMerchant);
    return row ? (*row)[QStringLiteral("id")].integer() : std::nullopt;
}

} // namespace

TEST(CaissierServiceTest, CodeIsRightOnlyWhenTheSaltedDigestMatchesExactly)
{
    Merchant merchant;
    struct Case {
        const char* name;
        QString nom;
        QString code;
        std::optional<qint64> id;
    };
    // The check is exact and case-sensitive on both digest and name, a null salt or digest never
    // matches, the salt is hashed with its spaces, an inactive row is refused, and of two rows
    // with one name only the first the store returns is checked.
    const std::vector<Case> cases = {
        {"right code", "Awa", "1234", 1},
        {"wrong code", "Awa", "1235", std::nullopt},
        {"another cashier's code", "Awa", "5678", std::nullopt},
        {"digest stored in upper case", "Majuscule", "1234", std::nullopt},
        {"no salt", "Sans sel", "1234", std::nullopt},
        {"no digest", "Sans empreinte", "1234", std::nullopt},
        {"salt used as stored, spaces included", "Espacé", "1234", 9},
        {"inactive cashier with the right code", "Patrice", "1234", std::nullopt},
        {"unknown name", "Mireille", "1234", std::nullopt},
        {"name differs in case", "awa", "1234", std::nullopt},
        {"quote in the name", "O'Neil", "1234", 12},
        {"same name: the first row the store returns", "Jean", "1234", 10},
        {"same name: the second row is never tried", "Jean", "5678", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(verifiedId(c.nom, c.code), c.id);
    }
    // pinDigest yields the same lowercase hex as the stored digest, which ties the table's
    // expectations to the real hash.
    EXPECT_EQ(CaissierService::pinDigest("1234", "abc"), kAwaDigest);
}

TEST(CaissierServiceTest, ListsOnlyActiveCashiersByNameAndKnowsWhetherCashiersAreUsed)
{
    Merchant merchant;
    QStringList names;
    for (const SqlRow& row : CaissierService::getCaissiers(kMerchant))
        names.append(*row[QStringLiteral("nom")].text());
    // Active rows only, sorted by name with duplicates kept; rows missing a salt or digest are
    // still listed, though no code opens them.
    EXPECT_EQ(names, QStringList({"Awa", "Espacé", "Jean", "Jean", "Jean-Baptiste", "Majuscule", "O'Neil", "Sans empreinte",
                                  "Sans sel"}));
    EXPECT_TRUE(CaissierService::isEnabled(kMerchant));

    // replaceCaissiers drops the previous rows; with only an inactive cashier left, cashiers count
    // as unused and the list is empty.
    DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array({caissier(4, "Patrice", "abc", kAwaDigest, 0)}));
    EXPECT_FALSE(CaissierService::isEnabled(kMerchant)) << "inactive cashiers only";
    EXPECT_TRUE(CaissierService::getCaissiers(kMerchant).empty());
    // A merchant with no rows at all is not using cashiers either.
    EXPECT_FALSE(CaissierService::isEnabled(kMerchant + 1));
}

TEST(CaissierServiceTest, ActiveCashierIsTwoPreferencesWrittenTogether)
{
    TestPlatform platform;
    // A fresh platform holds neither preference.
    EXPECT_FALSE(CaissierService::getActiveCaissier());
    platform.preferences().setString("active_caissier_id", "3");
    EXPECT_FALSE(CaissierService::getActiveCaissier()) << "the name is missing";

    // The id goes in as a number and comes back as text; reopening the preferences before reading
    // checks that both values were written.
    CaissierService::setActiveCaissier(12, "Jean-Baptiste");
    platform.reopenPreferences();
    const std::optional<ActiveCaissier> active = CaissierService::getActiveCaissier();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->id, "12");
    EXPECT_EQ(active->nom, "Jean-Baptiste");
    // The change is also logged with the name and the id.
    EXPECT_TRUE(DebugLogService::getLogs().last().endsWith("👤 Caissier actif changé → Jean-Baptiste (id=12)"));
}

namespace {

// A window for the code pad to open in for real, so that the test types on it as a cashier would.
struct PadScreen {
    // Points the test dialog host at a real 480x800 window, so the pad opens inside it and key
    // clicks reach it; the window must be exposed before any key is sent.
    explicit PadScreen(TestUi& ui)
    {
        screen.resize(480, 800);
        screen.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
        ui.dialogs.liveScreen = &screen;
    }
    // Looked up by object name on each call: it returns null once the pad has closed, so callers
    // ask again after every action rather than keep a pointer.
    PinPadDialog* pad() { return screen.findChild<PinPadDialog*>("pinPadDialog"); }
    // Types a whole code and waits for the pad's answer: closed, or a message on it.
    void type(const char* code)
    {
        QTest::keyClicks(pad(), code);
        // One second bounds the wait for either outcome: the pad gone after a right code, or a
        // message on it after a wrong one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !pad() || !pad()->message().isEmpty(); }, 1000));
    }

    QWidget screen;
};

} // namespace

TEST(SelectCaissierTest, AWrongCodeKeepsThePadOpenAndTheRightOneMakesTheCashierActive)
{
    Merchant merchant;
    TestUi ui;
    PadScreen pads(ui);
    ui.navigator.push(new QWidget); // the till under the picker
    auto* page = new SelectCaissierPage(false);
    // Pushed as not dismissible and built with close not allowed, so the picker can only end
    // through a right code.
    auto picked = ui.navigator.pushForResult(page, PushOptions{.dismissible = false});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().isLoading(); }, 1000));
    EXPECT_FALSE(page->findChild<QWidget*>("closeButton")->isVisibleTo(page));
    // Nine: the merchant's active rows, as getCaissiers lists them.
    ASSERT_EQ(page->state().caissiers().size(), 9u);

    // Tiles are named by their index in the sorted list, so tile 0 is Awa.
    auto* awa = page->findChild<QAbstractButton*>("caissierTile0");
    ASSERT_NE(awa, nullptr);
    EXPECT_EQ(awa->text(), "Awa");
    awa->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pads.pad(); }, 1000));
    // A valid code of another cashier counts as wrong for Awa.
    pads.type("5678"); // Jean-Baptiste's code
    ASSERT_TRUE(pads.pad()) << "a wrong code keeps the pad open";
    EXPECT_EQ(pads.pad()->message(), "Code incorrect");
    screenshots::save(pads.screen, "pin-pad-wrong-code");
    // The wrong code is cleared and nothing is made active; the picker stays on top.
    EXPECT_EQ(pads.pad()->code(), "");
    EXPECT_FALSE(CaissierService::getActiveCaissier());
    EXPECT_EQ(ui.navigator.top(), page);

    QTest::keyClicks(pads.pad(), "1");
    EXPECT_EQ(pads.pad()->message(), "") << "a new digit clears the message";
    QTest::keyClicks(pads.pad(), "234");
    // The fourth digit of the right code closes the pad and the picker ends with true.
    EXPECT_EQ(awaitTask(std::move(picked)), QVariant(true));
    EXPECT_EQ(CaissierService::getActiveCaissier()->id, "1");
    EXPECT_EQ(CaissierService::getActiveCaissier()->nom, "Awa");
    // The host saw a single dialog: the pad stays open across tries instead of being shown again.
    EXPECT_EQ(ui.dialogs.dialogContents, std::vector<QString>{"pinPadDialog"}) << "one pad for both tries";
    EXPECT_TRUE(ui.dialogs.dialogOptions.back().dismissible) << "a tap outside the pad dismisses it";
}

TEST(SelectCaissierTest, ADismissedPadChoosesNobody)
{
    Merchant merchant;
    TestUi ui;
    ui.dialogs.dialogAnswers = {QVariant(), QString("1234")}; // dismissed; a code that went round the check
    // The factory returns a plain widget: the host's scripted answers decide what each pad
    // returns.
    SelectCaissierPageState state(false, [](const QString&, PinPadRules) { return new QWidget; });
    state.load();
    int finished = 0;
    QObject::connect(&state, &SelectCaissierPageState::finished, [&] { ++finished; });
    awaitTask(state.selectCaissier("Awa"));
    awaitTask(state.selectCaissier("Awa"));
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(CaissierService::getActiveCaissier());
}

TEST(SelectCaissierTest, CloseIsOfferedOnlyWhenAllowedAndEndsWithFalse)
{
    Merchant merchant;
    TestUi ui;
    // Built with close not allowed, the state ignores close() and never emits finished.
    SelectCaissierPageState locked(false, [](const QString&, PinPadRules) { return new QWidget; });
    int finished = 0;
    QObject::connect(&locked, &SelectCaissierPageState::finished, [&] { ++finished; });
    locked.close();
    EXPECT_EQ(finished, 0);

    ui.navigator.push(new QWidget);
    auto* page = new SelectCaissierPage(true);
    auto picked = ui.navigator.pushForResult(page);
    // Lets queued events run once before the close button is looked up.
    QTest::qWait(1);
    auto* close = page->findChild<QAbstractButton*>("closeButton");
    ASSERT_TRUE(close->isVisibleTo(page));
    close->click();
    // Closing ends the picker with false and leaves no cashier active.
    EXPECT_EQ(awaitTask(std::move(picked)), QVariant(false));
    EXPECT_FALSE(CaissierService::getActiveCaissier());
}

TEST(SelectCaissierTest, NoCashierShowsTheEmptyTextAndACodeAfterASignOutWritesNothing)
{
    Merchant merchant;
    TestUi ui;
    DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array());
    // Shown for real, because isVisible needs every ancestor shown, unlike isVisibleTo used
    // earlier.
    SelectCaissierPage empty(true);
    empty.resize(480, 800);
    empty.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !empty.state().isLoading(); }, 1000));
    EXPECT_TRUE(empty.findChild<QLabel*>("emptyText")->isVisible());

    // The code pad stays open while the merchant signs out and another signs in: its code writes nothing.
    DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array({caissier(1, "Awa", "abc", kAwaDigest)}));
    SelectCaissierPageState state(false, [](const QString&, PinPadRules) { return new QWidget; });
    // The stamp is taken while the first merchant is signed in; user_id changes afterwards, before
    // the code is checked.
    const SessionStamp opened = SessionStamp::current();
    merchant.platform.preferences().setInt("user_id", kMerchant + 1);
    // Against a stale stamp checkCode returns the generic failure text and writes no active
    // cashier, although 1234 is Awa's right code.
    EXPECT_EQ(state.checkCode("Awa", "1234", opened), "Impossible de vérifier le code. Réessayez.");
    EXPECT_FALSE(CaissierService::getActiveCaissier());
}

TEST(PinPadDialogTest, FourthDigitClosesTheDialogWithTheCodeAndAFifthIsNeverTaken)
{
    QWidget screen;
    screen.resize(480, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    WindowDialogHost dialogs([&] { return &screen; });

    // Traced: 19, backspace leaves 1, the on-screen key adds 2, then 3 and 4 complete 1234; the 7
    // that follows is not taken.
    auto typed = dialogs.showDialog(new PinPadDialog("Awa"), true);
    auto* pad = screen.findChild<PinPadDialog*>("pinPadDialog");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(screen.findChild<QLabel*>("pinPadTitle")->text(), "Code de Awa");
    QTest::keyClicks(pad, "19");
    QTest::keyClick(pad, Qt::Key_Backspace);
    pad->findChild<QPushButton*>("pinKey2")->click();
    QTest::keyClicks(pad, "347");
    EXPECT_EQ(pad->code(), "1234");
    // Once four digits are in, backspace does nothing either, and the dialog's result is the full
    // code.
    QTest::keyClick(pad, Qt::Key_Backspace);
    EXPECT_EQ(pad->code(), "1234") << "the complete code is on its way out";
    EXPECT_EQ(awaitTask(std::move(typed)), QVariant("1234"));

    auto dismissed = dialogs.showDialog(new PinPadDialog("Awa"), true);
    pad = screen.findChild<PinPadDialog*>("pinPadDialog");
    QTest::keyClicks(pad, "12");
    // Escape dismisses the pad, and a dismissed dialog gives an invalid QVariant.
    QTest::keyClick(pad, Qt::Key_Escape);
    EXPECT_FALSE(awaitTask(std::move(dismissed)).isValid());
}

namespace {

// A check that answers only when the test says so.
std::shared_ptr<PendingAnswer>& heldCheck()
{
    // One slot shared by heldVerifier and the test; each check replaces it, so the test resolves
    // the most recent one.
    static std::shared_ptr<PendingAnswer> answer;
    return answer;
}

// Takes its arguments by value because it is a coroutine that suspends, and references would not
// outlive the caller's frame. Answering fail throws so the check itself fails; any other answer
// runs the real check against the store.
QCoro::Task<std::optional<SqlRow>> heldVerifier(QString nom, QString code, qint64 userId)
{
    heldCheck() = PendingAnswer::create();
    const QVariant outcome = co_await *heldCheck();
    if (outcome.toString() == "fail")
        throw AppError("base de données illisible");
    co_return CaissierService::verifyPin(nom, code, userId);
}

} // namespace

TEST(CashierLockTest, OnlyTheActiveCashiersCodeOpensAndKeysWaitWhileTheCheckRuns)
{
    Merchant merchant;
    // The lock belongs to cashier id 1, Awa, and checks codes through heldVerifier, so each check
    // waits for the test.
    CashierLockPageState lock(kMerchant, "1", "Awa", &heldVerifier);
    int unlocked = 0;
    QObject::connect(&lock, &CashierLockPageState::unlocked, [&] { ++unlocked; });

    // Jean-Baptiste's valid code: refused.
    for (const QChar digit : QString("5678"))
        lock.addDigit(digit);
    EXPECT_TRUE(lock.isBusy()) << "the fourth digit starts the check at once";
    // A fifth digit and a backspace while the check runs both leave the count at 4.
    lock.addDigit('9');
    lock.removeDigit();
    EXPECT_EQ(lock.digitCount(), 4) << "keys do nothing while busy";
    // 5678 is a valid code but not Awa's, so once the check runs the lock refuses it, names Awa
    // and clears the digits.
    heldCheck()->resolve("go");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lock.isBusy(); }, 1000));
    EXPECT_EQ(lock.error(), "Code PIN incorrect. Seul Awa peut déverrouiller.");
    EXPECT_EQ(lock.digitCount(), 0);
    EXPECT_EQ(unlocked, 0);

    lock.addDigit('1');
    EXPECT_EQ(lock.error(), "") << "a new digit clears the error";
    for (const QChar digit : QString("234"))
        lock.addDigit(digit);
    // A check that throws leaves the lock closed with the generic failure text and clears the
    // digits for another try.
    heldCheck()->resolve("fail");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lock.isBusy(); }, 1000));
    EXPECT_EQ(lock.error(), "Impossible de vérifier le code. Réessayez.");
    EXPECT_EQ(lock.digitCount(), 0);

    for (const QChar digit : QString("1234"))
        lock.addDigit(digit);
    heldCheck()->resolve("go");
    // unlocked is emitted once, after the check for the right code resolves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unlocked == 1; }, 1000));
}

TEST(CashierLockTest, LockScreenCannotBeDismissedAndOpensWithTheCodeTypedOnTheKeyboard)
{
    Merchant merchant;
    QWidget window;
    auto* stack = new NavigationStack([] { return new QWidget; }, &window);
    window.resize(1280, 720);
    stack->resize(1280, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    stack->push(new QWidget);
    // Installs the stack as the navigator for pages that push through the ui services, keeping the
    // previous services to put back at the end.
    ui::Services previous = ui::install({stack, nullptr, nullptr});

    auto* page = new CashierLockPage(kMerchant, "1", "Awa");
    auto unlocked = stack->pushForResult(page, PushOptions{.dismissible = false});
    // Escape on a page pushed as not dismissible leaves it on top.
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_EQ(stack->top(), page);
    EXPECT_EQ(page->findChild<QLabel*>("lockCaissierName")->text(), "Awa");

    // A wrong code typed on the keyboard shows the lockError label once the check ends.
    QTest::keyClicks(page, "1235");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().error().isEmpty(); }, 1000));
    EXPECT_TRUE(page->findChild<QLabel*>("lockError")->isVisible());

    // The cashier was deactivated after becoming active: the code no longer opens.
    DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array({caissier(1, "Awa", "abc", kAwaDigest, 0)}));
    QTest::keyClicks(page, "1234");
    // Waits for the check to end and the digits to clear, then checks the page stayed on top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->state().isBusy() && page->state().digitCount() == 0; }, 1000));
    EXPECT_EQ(stack->top(), page);

    // With the row active again, the same code opens the lock, which resolves true and is popped,
    // leaving the base page alone on the stack.
    DBHelper::instance().replaceCaissiers(kMerchant, nlohmann::json::array({caissier(1, "Awa", "abc", kAwaDigest)}));
    QTest::keyClicks(page, "1234");
    EXPECT_EQ(awaitTask(std::move(unlocked)), QVariant(true));
    EXPECT_EQ(stack->depth(), 1);
    // Puts back the services replaced above, so later tests see their own.
    ui::install(previous);
}

TEST(PinAttemptsTest, FiveWrongCodesInARowWaitThirtySecondsThenTwiceAsLongUpToAQuarterOfAnHour)
{
    // Four failures cost nothing; the fifth waits 30 s and each further one doubles it, 6 gives 60
    // and 9 gives 480, until the 960 s the tenth would reach is capped at 900 s, where even a
    // million failures stay.
    const std::pair<qint64, qint64> waits[] = {{0, 0},     {4, 0},     {5, 30},    {6, 60},  {7, 120},
                                               {8, 240},   {9, 480},   {10, 900},  {11, 900}, {1'000'000, 900}};
    for (const auto& [failures, seconds] : waits) {
        SCOPED_TRACE(failures);
        EXPECT_EQ(PinAttempts::waitAfter(failures), seconds);
    }
}

namespace {

// Types a whole code on the lock and lets its check end.
void typeOnLock(CashierLockPageState& lock, const char* code)
{
    // The digits are ASCII, so Latin-1 reads them exactly; the check the fourth digit starts gets
    // one second to end.
    for (const QChar digit : QString::fromLatin1(code))
        lock.addDigit(digit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lock.isBusy(); }, 1000));
}

const QString kWrongOnLock = QStringLiteral("Code PIN incorrect. Seul Awa peut déverrouiller.");
// The figure and its unit joined by a no-break space.
const QString kWait30s = QStringLiteral("Trop de codes erronés. Réessayez dans 30\u00A0s.");
// 29.5 s into a 30 s wait, the half second left shows as 1 s, not 0 s.
const QString kWait1s = QStringLiteral("Trop de codes erronés. Réessayez dans 1\u00A0s.");
// The 60 s wait after a sixth failure is given in minutes.
const QString kWait1min = QStringLiteral("Trop de codes erronés. Réessayez dans 1\u00A0min.");

} // namespace

TEST(CashierLockTest, FiveWrongCodesMakeTheLockWaitAndSaySoAcrossARestartUntilTheRightCode)
{
    Merchant merchant;
    // The platform's fake clock drives every wait below; advance moves it by milliseconds,
    // backwards too.
    FakeClock& clock = merchant.platform.clock();
    auto lock = std::make_unique<CashierLockPageState>(kMerchant, "1", "Awa");
    for (int i = 0; i < 4; ++i) {
        typeOnLock(*lock, "1111");
        EXPECT_EQ(lock->error(), kWrongOnLock);
    }
    // The fifth failure in a row starts the 30 s wait.
    typeOnLock(*lock, "5678"); // another cashier's code counts as a wrong one
    EXPECT_TRUE(lock->isWaiting());
    EXPECT_EQ(lock->error(), kWait30s);
    {
        // A fresh page reads the stored count, so its label shows the wait before any key; the
        // scope destroys it before the test goes on.
        CashierLockPage shown(kMerchant, "1", "Awa"); // the lock screen says so from the moment it shows
        shown.resize(800, 600);
        screenshots::save(shown, "lock-wait");
        EXPECT_EQ(shown.findChild<QLabel*>("lockError")->text(), kWait30s);
    }
    // While it waits, the lock takes no digit at all.
    lock->addDigit('1');
    EXPECT_EQ(lock->digitCount(), 0) << "no digit is taken while the lock waits";

    clock.advance(29'500);
    // refreshWait recomputes the message from the clock's current time.
    lock->refreshWait();
    EXPECT_EQ(lock->error(), kWait1s);
    // The till closed and opened again meanwhile: the wait goes on.
    merchant.platform.reopenPreferences();
    // A new state after reopened preferences still waits, so the count and the wait outlive both.
    lock = std::make_unique<CashierLockPageState>(kMerchant, "1", "Awa");
    EXPECT_EQ(lock->error(), kWait1s);
    clock.advance(500);
    lock->refreshWait();
    // 500 ms more completes the 30 s; the wait ends and its message is cleared.
    EXPECT_FALSE(lock->isWaiting());
    EXPECT_EQ(lock->error(), "");

    typeOnLock(*lock, "1111");
    // Ending the wait did not reset the count: this failure is the sixth and waits 60 s.
    EXPECT_EQ(lock->error(), kWait1min) << "the sixth waits twice as long";
    clock.advance(-3'600'000); // the clock set back an hour does not make it longer
    lock->refreshWait();
    EXPECT_EQ(lock->error(), kWait1min);
    // Undoing the hour and adding 60 s more ends the sixth failure's wait.
    clock.advance(3'600'000 + 60'000);
    lock->refreshWait();

    int unlocked = 0;
    QObject::connect(lock.get(), &CashierLockPageState::unlocked, [&] { ++unlocked; });
    typeOnLock(*lock, "1234");
    EXPECT_EQ(unlocked, 1);
    // Built afresh, so the count it sees is the stored one, not anything held by the old object.
    CashierLockPageState again(kMerchant, "1", "Awa");
    typeOnLock(again, "1111");
    EXPECT_EQ(again.error(), kWrongOnLock) << "the right code started the count afresh";
}

TEST(SelectCaissierTest, ThePadCountsWrongCodesWithTheLockAndWaitsAfterTheFifth)
{
    Merchant merchant;
    TestUi ui;
    PadScreen pads(ui);
    // The lock and the pad share Awa's failure count: four wrong codes here, so the pad's first is
    // the fifth.
    CashierLockPageState lock(kMerchant, "1", "Awa");
    for (int i = 0; i < 4; ++i)
        typeOnLock(lock, "9999");
    // This factory builds the real pad and hands it the PinPadRules the state passes.
    SelectCaissierPageState state(false, [](const QString& nom, PinPadRules rules) { return new PinPadDialog(nom, std::move(rules)); });
    state.load();
    bool chose = false;
    // finished carries whether a cashier was chosen.
    QObject::connect(&state, &SelectCaissierPageState::finished, [&](bool chosen) { chose = chosen; });
    auto choice = state.selectCaissier("Awa");
    ASSERT_TRUE(QTest::qWaitFor([&] { return pads.pad(); }, 1000));

    pads.type("9999");
    ASSERT_TRUE(pads.pad());
    EXPECT_EQ(pads.pad()->message(), kWait30s);
    screenshots::save(pads.screen, "pin-pad-wait");
    QTest::keyClicks(pads.pad(), "12");
    // Keys on a waiting pad are dropped, as on the lock.
    EXPECT_EQ(pads.pad()->code(), "") << "no digit is taken while the pad waits";

    // Exactly 30,000 ms ends the 30 s wait; refreshWait then clears the pad's message.
    merchant.platform.clock().advance(30'000);
    pads.pad()->refreshWait();
    EXPECT_EQ(pads.pad()->message(), "");
    pads.type("1234");
    // The right code after the wait closes the pad, finishes with true and makes Awa active.
    awaitTask(std::move(choice));
    EXPECT_TRUE(chose);
    EXPECT_EQ(CaissierService::getActiveCaissier()->nom, "Awa");
}
