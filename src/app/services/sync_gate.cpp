#include "services/sync_gate.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

// Stands for one run waiting for its turn.
class SyncGateWaiter : public QObject {
    Q_OBJECT
signals:
    void granted();
};

SyncGate::Turn& SyncGate::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        if (gate_)
            gate_->leave();
        gate_ = std::exchange(other.gate_, nullptr);
    }
    return *this;
}

SyncGate::Turn::~Turn()
{
    if (gate_)
        gate_->leave();
}

SyncGate& SyncGate::instance()
{
    static SyncGate gate;
    return gate;
}

std::optional<SyncGate::Turn> SyncGate::tryEnter()
{
    if (busy_)
        return std::nullopt;
    busy_ = true;
    emit busyChanged(true);
    return Turn(this);
}

QCoro::Task<SyncGate::Turn> SyncGate::enter()
{
    if (!busy_) {
        busy_ = true;
        emit busyChanged(true);
        co_return Turn(this);
    }
    auto waiter = std::make_shared<SyncGateWaiter>();
    waiting_.push_back(waiter);
    co_await qCoro(waiter.get(), &SyncGateWaiter::granted);
    // The gate stayed busy from the previous run to this one: nobody came in between.
    co_return Turn(this);
}

void SyncGate::leave()
{
    if (waiting_.empty()) {
        busy_ = false;
        emit busyChanged(false);
        if (followUpWanted_)
            QTimer::singleShot(0, this, &SyncGate::announceFollowUp);
        return;
    }
    // Handed over on the next turn of the event loop, not inside the ending run's own frame.
    QTimer::singleShot(0, this, &SyncGate::grantNext);
}

void SyncGate::grantNext()
{
    if (waiting_.empty())
        return;
    const std::shared_ptr<SyncGateWaiter> next = waiting_.front();
    waiting_.pop_front();
    emit next->granted();
}

void SyncGate::announceFollowUp()
{
    // Still wanted, and nobody took the gate in between.
    if (!busy_ && followUpWanted_)
        emit followUpDue();
}

#include "sync_gate.moc"
