#pragma once
// One back-office process for a test program: started on a free port of 127.0.0.1 with a data folder
// of its own, stopped with SIGTERM at the end.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class BackofficeProcess {
public:
    // Starts the back office with `arguments` (after --port 0 --data <its folder> --quiet) and waits
    // until it listens. `started()` says whether it did.
    explicit BackofficeProcess(const QStringList& arguments = {}, const QString& dataFolder = {});
    ~BackofficeProcess();
    BackofficeProcess(const BackofficeProcess&) = delete;
    BackofficeProcess& operator=(const BackofficeProcess&) = delete;

    bool started() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString dataFolder() const { return dataFolder_; }
    // Everything it printed on its standard output and error so far.
    QString output();
    // Sends SIGTERM and waits for the end; returns the exit code (-1 when it did not exit normally).
    int terminate();

    static QString binary();

private:
    QTemporaryDir folder_;
    QString dataFolder_;
    QProcess process_;
    QString output_;
    quint16 port_ = 0;
};
