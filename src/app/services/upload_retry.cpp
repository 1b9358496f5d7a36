/*
 * A single-shot timer carries the one planned run, and wait_ holds the delay that the next plan()
 * uses.
 */
#include "services/upload_retry.h"

#include <QTimer>

#include <algorithm>

UploadRetry::UploadRetry(QObject* parent) : QObject(parent), wait_(waits_.first), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("uploadRetryTimer"));
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &UploadRetry::due);
}

void UploadRetry::setWaits(Waits waits)
{
    waits_ = waits;
    wait_ = waits.first;
}

void UploadRetry::plan()
{
    // Planning while a run is already waiting keeps the earlier deadline.
    if (!timer_->isActive())
        timer_->start(wait_);
}

bool UploadRetry::isPlanned() const { return timer_->isActive(); }

void UploadRetry::runPlannedNow()
{
    if (!timer_->isActive())
        return;
    timer_->stop();
    emit due();
}

void UploadRetry::cancel() { timer_->stop(); }

void UploadRetry::runEnded(bool sentEverything)
{
    // With the default waits, failed runs give 15 s, then 30, 60, 120, 240, then 300 s, capped.
    wait_ = sentEverything ? waits_.first : std::min(wait_ * 2, waits_.longest);
}
