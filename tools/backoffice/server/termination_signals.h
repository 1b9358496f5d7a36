#pragma once
// Turns SIGTERM and SIGINT into a clean stop of the event loop: the signal handler only writes one byte
// into a pipe, and the loop reads it.

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* notifier_ = nullptr;
};
