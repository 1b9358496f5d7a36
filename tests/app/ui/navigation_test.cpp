// The navigation stack: push and pop of a named screen, screens pushed for a result, screens that
// cannot be dismissed, replacing the whole stack and the root route.

#include "support/await_task.h"
#include "ui/app_bar.h"
#include "window_fixture.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

bool deletedSoon(const QPointer<QWidget>& screen)
{
    // Polls rather than checking once, because the stack may delete a removed screen after it
    // returns instead of at once.
    return eventually([&] { return screen.isNull(); });
}

// A screen with an app bar, as the till's screens have.
QWidget* screenWithBar(const QString& name)
{
    // The layout is cast to QVBoxLayout without a check, so this relies on makeScreen building a
    // vertical layout; index 0 puts the app bar above the screen's other widgets.
    QWidget* screen = makeScreen(name);
    static_cast<QVBoxLayout*>(screen->layout())->insertWidget(0, new AppBar(name));
    return screen;
}

QToolButton* backButtonOf(QWidget* screen)
{
    // Yields null when the screen has no child named backButton; the tests dereference the result
    // without a check.
    return screen->findChild<QToolButton*>(QStringLiteral("backButton"));
}

} // namespace

TEST(NavigationStackTest, PushPopAndTheLastScreenStays)
{
    UiWindow ui;
    QWidget* till = ui.push("till");
    QPointer<QWidget> settings = ui.push("settings");
    EXPECT_EQ(ui.stack->depth(), 2);
    EXPECT_EQ(ui.stack->top(), settings.data());

    // pop returns whether it removed anything, and the screen below becomes the top again.
    EXPECT_TRUE(ui.stack->pop(settings));
    EXPECT_EQ(ui.stack->top(), till);
    EXPECT_TRUE(deletedSoon(settings));

    EXPECT_FALSE(ui.stack->pop(till)) << "the last screen is never popped";
    EXPECT_EQ(ui.stack->depth(), 1);
}

TEST(NavigationStackTest, LatePopOfAScreenNoLongerOnTopRemovesNothing)
{
    UiWindow ui;
    ui.push("till");
    QPointer<QWidget> picker = ui.push("picker");
    QPointer<QWidget> lock = ui.push("lock");

    // The picker's code finishes a wait after the lock screen came over it.
    EXPECT_FALSE(ui.stack->pop(picker));
    // pop and finish both name the screen they mean to remove and do nothing unless that screen is
    // on top, so a late call cannot take lock off the stack; picker stays alive because it was
    // never removed.
    EXPECT_FALSE(ui.stack->finish(picker, true));
    EXPECT_EQ(ui.stack->top(), lock.data());
    EXPECT_EQ(ui.stack->depth(), 3);
    EXPECT_TRUE(picker);
}

TEST(NavigationStackTest, PushForResultEndsWithTheValueTheScreenFinishesWith)
{
    UiWindow ui;
    ui.push("till");
    QWidget* picker = makeScreen("picker");
    auto chosen = ui.stack->pushForResult(picker);
    EXPECT_EQ(ui.stack->top(), picker);
    // The zero-delay timer runs finish only once awaitTask is turning the event loop; with picker
    // as its context, the call is dropped if picker is deleted first.
    QTimer::singleShot(0, picker, [&] { ui.stack->finish(picker, true); });
    EXPECT_EQ(awaitTask(std::move(chosen)), QVariant(true));
    // Finishing removes picker, so only till is left.
    EXPECT_EQ(ui.stack->depth(), 1);
}

TEST(NavigationStackTest, PushForResultEndsWithNoValueHoweverTheScreenLeaves)
{
    struct Case {
        const char* how;
        std::function<void(UiWindow&, QWidget*)> leave;
    };
    // The page leaves by a direct pop, Escape sent to the stack, its app bar's back button,
    // replacing the stack, the root route, or plain deletion; in every case the awaited task must
    // end with an invalid QVariant.
    const std::vector<Case> cases = {
        {"popped", [](UiWindow& ui, QWidget* screen) { ui.stack->pop(screen); }},
        {"Escape", [](UiWindow& ui, QWidget*) { QTest::keyClick(ui.stack, Qt::Key_Escape); }},
        {"back button", [](UiWindow&, QWidget* screen) { backButtonOf(screen)->click(); }},
        {"replaced", [](UiWindow& ui, QWidget*) { ui.stack->replaceAll(makeScreen("login")); }},
        {"root route", [](UiWindow& ui, QWidget*) { ui.stack->resetToRoot(); }},
        {"destroyed", [](UiWindow&, QWidget* screen) { delete screen; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        UiWindow ui;
        QWidget* till = ui.push("till");
        QWidget* page = screenWithBar("page");
        bool ended = false;
        // result starts as a valid string, so an invalid value afterwards proves the task wrote an
        // empty result and did not simply never write.
        QVariant result = QStringLiteral("unset");
        // The lambda coroutine starts at once and suspends at its co_await, so leave runs while it
        // waits; it writes only into locals that outlive the loop iteration.
        auto waiter = [](QCoro::Task<QVariant> task, bool* done, QVariant* value) -> QCoro::Task<void> {
            *value = co_await std::move(task);
            *done = true;
        }(ui.stack->pushForResult(page), &ended, &result);
        c.leave(ui, page);
        EXPECT_TRUE(eventually([&] { return ended; }));
        EXPECT_FALSE(result.isValid());
        // Only deletion is checked for the screen below, since the other ways of leaving put
        // another screen or the root on top.
        if (std::string(c.how) == "destroyed") {
            EXPECT_EQ(ui.stack->top(), till) << "the screen below shows again";
        }
    }
}

TEST(NavigationStackTest, ScreenThatCannotBeDismissedLeavesOnlyByItsOwnCode)
{
    UiWindow ui;
    ui.push("till");
    QWidget* lock = screenWithBar("lock");
    // With dismissible false, Escape on the stack or on the field and the platform Back key all
    // leave lock on top, and the back button is hidden; only finish removes it.
    auto unlocked = ui.stack->pushForResult(lock, PushOptions{.dismissible = false});
    EXPECT_FALSE(backButtonOf(lock)->isVisible());
    QTest::keyClick(ui.stack, Qt::Key_Escape);
    QTest::keyClick(lock->findChild<QLineEdit*>(), Qt::Key_Escape);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QApplication::sendEvent(ui.stack, &back);
    EXPECT_EQ(ui.stack->top(), lock);

    // finish returns true even with an empty QVariant, because lock is on top.
    EXPECT_TRUE(ui.stack->finish(lock, QVariant()));
    awaitTask(std::move(unlocked));
    EXPECT_EQ(ui.stack->depth(), 1);
}

TEST(NavigationStackTest, BackButtonShowsWhereTheScreenCanGoBackAndPopsItsOwnScreen)
{
    UiWindow ui;
    QWidget* till = screenWithBar("till");
    ui.stack->push(till);
    EXPECT_FALSE(backButtonOf(till)->isVisible()) << "nothing to go back to";
    QPointer<QWidget> log = screenWithBar("log");
    ui.stack->push(log);
    ASSERT_TRUE(backButtonOf(log)->isVisible());
    QTest::mouseClick(backButtonOf(log), Qt::LeftButton);
    EXPECT_EQ(ui.stack->top(), till);
    EXPECT_TRUE(deletedSoon(log));
}

TEST(NavigationStackTest, ReplaceAllLeavesNothingToGoBackTo)
{
    UiWindow ui;
    QPointer<QWidget> gate = ui.push("gate");
    QPointer<QWidget> login = ui.push("login");

    // replaceAll drops every earlier screen, so Escape below finds nothing to go back to and till
    // stays.
    ui.stack->replaceAll(makeScreen("till"));
    EXPECT_EQ(ui.stack->depth(), 1);
    EXPECT_EQ(ui.stack->top()->objectName(), "till");
    EXPECT_TRUE(deletedSoon(gate));
    EXPECT_TRUE(deletedSoon(login));

    QTest::keyClick(ui.stack, Qt::Key_Escape);
    EXPECT_EQ(ui.stack->top()->objectName(), "till");
}

TEST(NavigationStackTest, RootRouteBuildsANewFirstScreen)
{
    int built = 0;
    // The root route is a factory that is called only by resetToRoot: the screens pushed directly
    // leave built at 0, and the single reset brings it to 1.
    NavigationStack stack([&] {
        ++built;
        return makeScreen("root");
    });
    stack.push(makeScreen("till"));
    stack.push(makeScreen("settings"));
    stack.resetToRoot();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top()->objectName(), "root");
}
