// One synchronisation run at a time: the full synchronisation is refused during a run, the quick one
// waits its turn in order, and the watch's asks during a run make one follow-up after it. And when the
// next upload run comes while records wait.

#include "services/sync_gate.h"
#include "services/upload_retry.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A run that waits for its turn, notes when it got it, and holds it until told to let go.
QCoro::Task<void> queuedRun(std::vector<int>* order, int name, std::optional<SyncGate::Turn>* held)
{
    SyncGate::Turn turn = co_await SyncGate::instance().enter();
    order->push_back(name);
    held->emplace(std::move(turn));
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TEST(SyncGateTest, ARunInProgressRefusesAnotherUntilItsTurnIsDropped)
{
    SyncGate& gate = SyncGate::instance();
    ASSERT_FALSE(gate.busy());
    {
        std::optional<SyncGate::Turn> first = gate.tryEnter();
        ASSERT_TRUE(first);
        EXPECT_TRUE(gate.busy());
        EXPECT_FALSE(gate.tryEnter()) << "tapping the sync indicator during a run does nothing";
    }
    EXPECT_FALSE(gate.busy());
    EXPECT_TRUE(gate.tryEnter());
    EXPECT_FALSE(gate.busy()) << "a turn nobody keeps ends at once";
}

TEST(SyncGateTest, WaitingRunsGetTheirTurnsInOrderAndNobodySlipsInBetween)
{
    SyncGate& gate = SyncGate::instance();
    std::vector<int> order;
    std::optional<SyncGate::Turn> heldBySecond;
    std::optional<SyncGate::Turn> heldByThird;
    std::optional<SyncGate::Turn> running = gate.tryEnter();
    ASSERT_TRUE(running);

    auto second = queuedRun(&order, 2, &heldBySecond);
    auto third = queuedRun(&order, 3, &heldByThird);
    settle();
    EXPECT_TRUE(order.empty()) << "both wait while the first run goes on";

    running.reset();
    EXPECT_TRUE(gate.busy()) << "handed over, not released";
    EXPECT_FALSE(gate.tryEnter());
    settle();
    EXPECT_EQ(order, (std::vector<int>{2}));

    heldBySecond.reset();
    settle();
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    heldByThird.reset();
    EXPECT_FALSE(gate.busy());
}

TEST(SyncGateTest, WatchAsksDuringARunMakeOneFollowUpUnlessLaterUploadsCoverThem)
{
    SyncGate& gate = SyncGate::instance();
    QSignalSpy followUps(&gate, &SyncGate::followUpDue);
    {
        std::optional<SyncGate::Turn> run = gate.tryEnter();
        gate.askForFollowUp();
        gate.askForFollowUp();
    }
    settle();
    EXPECT_EQ(followUps.count(), 1);
    gate.uploadsStarting(); // the follow-up run's own uploads

    {
        std::optional<SyncGate::Turn> run = gate.tryEnter();
        gate.askForFollowUp();
        gate.uploadsStarting(); // this run's uploads start after the ask: they send what the ask wanted
    }
    settle();
    EXPECT_EQ(followUps.count(), 1);

    {
        std::optional<SyncGate::Turn> run = gate.tryEnter();
        gate.askForFollowUp();
    }
    std::optional<SyncGate::Turn> quick = gate.tryEnter(); // a run that takes the gate before the follow-up is due
    settle();
    EXPECT_EQ(followUps.count(), 1) << "not due while another run holds the gate";
    gate.uploadsStarting();
    quick.reset();
    settle();
    EXPECT_EQ(followUps.count(), 1);
}

// While records wait, each failed run doubles the wait before the next, up to the longest; a run that
// sent everything starts the waits over. One run is planned at a time, and it can be run at once.
TEST(UploadRetryTest, WaitsGrowAfterFailedRunsAndStartOverAfterOneThatSentEverything)
{
    using std::chrono::milliseconds;
    UploadRetry retry;
    retry.setWaits({milliseconds(100), milliseconds(700)});
    const struct {
        bool sentEverything;
        milliseconds nextWait;
    } runs[] = {{false, milliseconds(200)}, {false, milliseconds(400)}, {false, milliseconds(700)},
                {false, milliseconds(700)}, {true, milliseconds(100)},  {false, milliseconds(200)}};
    EXPECT_EQ(retry.currentWait(), milliseconds(100));
    for (const auto& run : runs) {
        retry.runEnded(run.sentEverything);
        EXPECT_EQ(retry.currentWait(), run.nextWait);
    }

    QSignalSpy due(&retry, &UploadRetry::due);
    retry.runPlannedNow();
    EXPECT_EQ(due.count(), 0) << "nothing planned, nothing run";
    retry.plan();
    retry.plan();
    EXPECT_TRUE(retry.isPlanned());
    ASSERT_TRUE(due.wait(5000));
    EXPECT_EQ(due.count(), 1);
    EXPECT_FALSE(retry.isPlanned()) << "planned twice, one run";
    retry.plan();
    retry.runPlannedNow();
    EXPECT_EQ(due.count(), 2);
    EXPECT_FALSE(retry.isPlanned());
}
