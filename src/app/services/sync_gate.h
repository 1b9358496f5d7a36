#pragma once
// One synchronisation run at a time in the whole till, so that two runs never upload the same pending
// records at the same moment. A run holds a Turn for as long as it works; dropping the Turn ends the
// run, whatever way its coroutine ends.
//
// How each trigger meets a run in progress:
//   - the sync indicator's full synchronisation does nothing (tryEnter);
//   - the connectivity watch does not start a second run: it asks for a follow-up, and once the run in
//     progress ends, followUpDue() tells the till to run the uploads once more (several asks during one
//     run make one follow-up; a run whose uploads start after the ask covers it and cancels it);
//   - the quick synchronisation (pull on the grid) waits for its turn (enter) and then runs: the
//     cashier asked for it and its indicator spins until it has run.
// The gate outlives the till screens: a run that a closed screen left going still holds it.

#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <memory>
#include <optional>

class SyncGateWaiter;

class SyncGate : public QObject {
    Q_OBJECT
public:
    class Turn {
    public:
        Turn(Turn&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

    private:
        friend class SyncGate;
        explicit Turn(SyncGate* gate) : gate_(gate) {}
        SyncGate* gate_;
    };

    static SyncGate& instance();

    bool busy() const { return busy_; }
    // A turn at once, or nothing while a run is in progress.
    std::optional<Turn> tryEnter();
    // A turn once every run in progress or waiting before this one has ended.
    QCoro::Task<Turn> enter();

    // The watch's ask while a run is in progress.
    void askForFollowUp() { followUpWanted_ = true; }
    bool followUpWanted() const { return followUpWanted_; }
    // Called by every run as its uploads start: they cover every earlier ask.
    void uploadsStarting() { followUpWanted_ = false; }

signals:
    // The run in progress ended, nobody waits, and the watch asked for the uploads during it.
    void followUpDue();
    void busyChanged(bool busy);

private:
    SyncGate() = default;
    void leave();
    void grantNext();
    void announceFollowUp();

    bool busy_ = false;
    bool followUpWanted_ = false;
    std::deque<std::shared_ptr<SyncGateWaiter>> waiting_;
};
