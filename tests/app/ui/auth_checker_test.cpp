// The session gate: where it sends the merchant, and that nothing leads back to it.

#include "database/db_helper.h"
#include "main.h"
#include "pos/pos_home_page.h"
#include "providers/cart_provider.h"
#include "services/debug_log_service.h"
#include "screens/auth/auth_checher.h"
#include "screens/auth/login_page.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One row of the routing table says which of the two preference keys exist and whether the gate
// should end on the till rather than on the login screen.
struct GateCase {
    const char* name;
    bool userId;
    bool token;
    bool toTill;
};

// Runs the application root until the gate has handed over; returns the screen left on the stack.
QWidget* screenAfterGate(MyApp& app)
{
    app.resize(1280, 720);
    app.show();
    // Polls for up to two seconds until the stack's top is no longer the gate; on a timeout the
    // failure is recorded, but the current top is still returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !qobject_cast<AuthChecker*>(app.navigation().top()); }, 2000));
    return app.navigation().top();
}

} // namespace

TEST(AuthCheckerTest, RoutesOnTheTwoSessionKeys)
{
    // Only the row with both keys reaches the till, and either key alone counts as no session.
    const GateCase cases[] = {
        {"both keys", true, true, true},
        {"user id only", true, false, false},
        {"token only", false, true, false},
        {"neither", false, false, false},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatform platform;
        // No connectivity is given, so every expected route below must be reached without the
        // network.
        platform.connectivity().set(Connectivity::None);
        if (c.userId)
            platform.preferences().setInt("user_id", 77);
        if (c.token)
            platform.preferences().setString("api_token", ""); // an empty token still makes a session

        MyApp app;
        QWidget* screen = screenAfterGate(app);
        EXPECT_EQ(qobject_cast<POSHomePage*>(screen) != nullptr, c.toTill);
        EXPECT_EQ(qobject_cast<LoginPage*>(screen) != nullptr, !c.toTill);
        // The gate is replaced rather than covered, so the stack holds exactly one screen on
        // either route.
        EXPECT_EQ(app.navigation().depth(), 1);
        // The merchant's database is opened only on the route to the till, and then for the user
        // id stored above (77).
        EXPECT_EQ(DBHelper::instance().isOpen(), c.toTill);
        if (c.toTill) {
            EXPECT_EQ(DBHelper::instance().currentUserId(), 77);
        }

        // Escape on the stack and an explicit pop both leave the screen on top, since nothing lies
        // below it.
        QTest::keyClick(&app.navigation(), Qt::Key_Escape);
        EXPECT_FALSE(app.navigation().pop(screen));
        EXPECT_EQ(app.navigation().top(), screen) << "the back action cannot return to the gate";
    }
}

TEST(AuthCheckerTest, UnopenableDatabaseKeepsTheGateWithAReasonAndARetry)
{
    TestPlatform platform;
    platform.preferences().setInt("user_id", 5);
    platform.preferences().setString("api_token", "t");
    // A folder where the merchant's file should be cannot be opened as a database.
    QDir().mkpath(platform.root() + "/support/databases/" + DBHelper::fileNameForUser(5));

    MyApp app;
    app.show();
    QLabel* failure = nullptr;
    // The failure label is looked up again on each poll, as it may not exist or be visible until
    // the gate's attempt fails.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        failure = app.findChild<QLabel*>("gateFailure");
        return failure && failure->isVisible();
    }, 2000));
    EXPECT_TRUE(qobject_cast<AuthChecker*>(app.navigation().top()));
    EXPECT_TRUE(failure->text().startsWith("Impossible d'ouvrir les données"));
    // The failure is also written to the diagnostic log as its latest entry.
    EXPECT_TRUE(DebugLogService::getLogs().last().contains("Ouverture de la base du commerçant impossible"));

    // Removing the blocking folder lets the retry's second attempt open the database, and the till
    // is checked right after the click with no wait.
    QDir(platform.root() + "/support/databases/" + DBHelper::fileNameForUser(5)).removeRecursively();
    QTest::mouseClick(app.findChild<QPushButton*>("gateRetry"), Qt::LeftButton);
    EXPECT_TRUE(qobject_cast<POSHomePage*>(app.navigation().top()));
}

TEST(AuthCheckerTest, RootRouteShowsANewGateWhichFindsNoSession)
{
    TestPlatform platform;
    platform.preferences().setInt("user_id", 8);
    platform.preferences().setString("api_token", "t");
    MyApp app;
    ASSERT_TRUE(qobject_cast<POSHomePage*>(screenAfterGate(app)));

    // What sign-out does: the store emptied, then the root route.
    platform.preferences().clear();
    // Resetting to the root puts a fresh gate on top at once; with the keys cleared, it then moves
    // to the login screen, again as the only screen.
    app.navigation().resetToRoot();
    EXPECT_TRUE(qobject_cast<AuthChecker*>(app.navigation().top()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return qobject_cast<LoginPage*>(app.navigation().top()) != nullptr; }, 2000));
    EXPECT_EQ(app.navigation().depth(), 1);
}

TEST(AuthCheckerTest, CartHolderIsOneSharedObjectMadeOnFirstRequest)
{
    // No session keys are stored, so the gate ends on the login screen, and the cart can still be
    // reached from there.
    TestPlatform platform;
    MyApp app;
    QWidget* screen = screenAfterGate(app);
    // The cart is looked up from a screen in the app's tree and is the very object the app holds;
    // a widget outside that tree makes the lookup throw AppError.
    CartProvider& first = MyApp::cartOf(screen);
    EXPECT_EQ(&first, &app.cart());
    QWidget outsider;
    EXPECT_THROW(MyApp::cartOf(&outsider), AppError);
}
