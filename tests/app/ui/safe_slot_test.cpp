// The guarded handlers of the screens: whatever a handler or a task nobody awaits throws ends as a
// console line and a message bar, never as an exception out of the event loop.

#include "platform/app_error.h"
#include "support/test_ui.h"
#include "ui/safe_slot.h"

#include <QCoro/QCoroTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The timer lives in the coroutine frame across the co_await, so the rethrow happens after the
// first suspension, once startSafely has returned; this tests a failure in a task nobody awaits.
QCoro::Task<void> failAfterAWait(std::exception_ptr failure)
{
    QTimer timer;
    timer.start(10);
    co_await timer;
    std::rethrow_exception(failure);
}

} // namespace

TEST(SafeSlotTest, EveryHandlerFailureBecomesAMessage)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        QString message;
    };
    // AppError's text is shown as it stands; a standard exception and a thrown int both get the
    // generic text.
    const Case cases[] = {
        {"a refusal of the till", std::make_exception_ptr(AppError("Imprimante non configurée")), "Imprimante non configurée"},
        {"anything else", std::make_exception_ptr(std::runtime_error("bad_alloc")), "Une erreur inattendue est survenue."},
        {"not even an exception", std::make_exception_ptr(42), "Une erreur inattendue est survenue."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestUi ui;
        QPushButton button;
        // The same failure goes through all three entry points in turn: a connected signal, a
        // started task and a deferred call.
        ui::connectSafely(&button, &QPushButton::clicked, &button, QStringLiteral("Essai"), [&] {
            std::rethrow_exception(c.failure);
        });
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(ui.messages.lastText(), c.message);

        // Clearing shown between the entry points makes each lastText read only the newest
        // message; qWaitFor gives up after 2 s.
        ui.messages.shown.clear();
        ui::startSafely(failAfterAWait(c.failure), QStringLiteral("Tâche"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.shown.empty(); }, 2000));
        EXPECT_EQ(ui.messages.lastText(), c.message);

        ui.messages.shown.clear();
        ui::callSafelyLater(&button, QStringLiteral("Plus tard"), [&] { std::rethrow_exception(c.failure); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.messages.shown.empty(); }, 2000));
        EXPECT_EQ(ui.messages.lastText(), c.message);
    }
}

TEST(SafeSlotTest, HandlersGetTheSignalsArgumentsAndNothingRunsForAGoneContext)
{
    TestUi ui;
    QPushButton button;
    button.setCheckable(true);
    std::vector<bool> states;
    // The handler takes a bool, so the toggled argument is forwarded to it, giving true and then
    // false for the two toggles.
    ui::connectSafely(&button, &QPushButton::toggled, &button, QStringLiteral("Bascule"), [&](bool on) { states.push_back(on); });
    button.toggle();
    button.toggle();
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    bool ran = false;
    {
        // context is destroyed before the event loop runs, so the deferred call is dropped without
        // running and without a message.
        QObject context;
        ui::callSafelyLater(&context, QStringLiteral("Jamais"), [&] { ran = true; });
    }
    QTest::qWait(20);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(ui.messages.shown.empty());
}
