#pragma once
// When the next upload run comes while records wait for the back office. A run that could not send
// everything makes the next wait longer (the first wait, doubled after each failed run up to the
// longest); a run that sent everything starts the waits over. Only one run is ever planned: planning
// again while one waits changes nothing.
//
// The till plans a run when a sale is recorded and after a failed run; it runs the planned one at once
// when the back office answers again.

#include <QObject>

#include <chrono>

class QTimer;

class UploadRetry : public QObject {
    Q_OBJECT
public:
    struct Waits {
        std::chrono::milliseconds first{std::chrono::seconds(15)};
        std::chrono::milliseconds longest{std::chrono::minutes(5)};
    };

    explicit UploadRetry(QObject* parent = nullptr);

    // Tests make the waits short.
    void setWaits(Waits waits);
    // A run after the current wait, unless one is already planned.
    void plan();
    bool isPlanned() const;
    // The planned run, now.
    void runPlannedNow();
    void cancel();
    // A run ended: whether it sent everything decides the next wait.
    void runEnded(bool sentEverything);
    std::chrono::milliseconds currentWait() const { return wait_; }

signals:
    // Time for the planned run.
    void due();

private:
    Waits waits_;
    std::chrono::milliseconds wait_;
    QTimer* timer_;
};
