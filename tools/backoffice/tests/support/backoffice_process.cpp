/*
 * Runs the back-office binary as a child process and learns which port it chose. The constructor
 * passes port 0, merges both output channels, and reads until the listening line appears, the
 * process exits, or 20 seconds pass; port_ stays 0 without that line, which started() reports.
 * terminate() stops the process, as the destructor does when it still runs.
 */
#include "backoffice_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

QString BackofficeProcess::binary() { return QStringLiteral(BACKOFFICE_BINARY); }

BackofficeProcess::BackofficeProcess(const QStringList& arguments, const QString& dataFolder)
    : dataFolder_(dataFolder.isEmpty() ? folder_.filePath(QStringLiteral("data")) : dataFolder)
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(binary(), QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                         dataFolder_, QStringLiteral("--quiet")} + arguments);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        output_ += QString::fromUtf8(process_.readAll());
        // The whole accumulated text is matched, since the line may arrive split across reads.
        const QRegularExpressionMatch match = listening.match(output_);
        if (match.hasMatch()) {
            port_ = static_cast<quint16>(match.captured(1).toUInt());
            return;
        }
    }
}

BackofficeProcess::~BackofficeProcess()
{
    if (process_.state() != QProcess::NotRunning)
        terminate();
}

QString BackofficeProcess::output()
{
    output_ += QString::fromUtf8(process_.readAll());
    return output_;
}

int BackofficeProcess::terminate()
{
    process_.terminate();
    // Waits 10 seconds after SIGTERM, then kills and reports -1.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
        return -1;
    }
    output();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}
