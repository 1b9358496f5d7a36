#pragma once
// Whether the back office answered the till's last request. The machine may be online while the back
// office is down or unreachable: the till says so, and uploads waiting for it go as soon as it answers
// again.
//
// Any HTTP answer below 500 means the back office is there; no answer (refused, reset, time limit) or a
// server error (500 and above) means it is not. Answers cut off for their size say nothing either way.
// Until the first request ends, the back office counts as reachable.

#include <QObject>

class BackOfficeReach : public QObject {
    Q_OBJECT
public:
    bool isReachable() const { return reachable_; }

    void noteAnswer(int httpStatus);
    void noteNoAnswer();

signals:
    void reachabilityChanged(bool reachable);

private:
    void set(bool reachable);

    bool reachable_ = true;
};
