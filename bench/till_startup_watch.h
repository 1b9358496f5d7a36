#pragma once
// What the start-up benchmark's children share: a QApplication that sees every event it delivers and
// tells when the first frame of a watched widget has been drawn, and the process's processor time and
// memory as the kernel counts them.

#include "process_status.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

namespace till_startup {

inline const QString kGridName = QStringLiteral("productGrid");

inline double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Sees every event the application delivers. A frame is drawn when the outermost delivery (an expose
// or an update request, whose handling paints the widgets and flushes the backing store) returns:
// the first one during which the watched widget received a paint event is the first frame.
class WatchingApplication final : public QApplication {
public:
    using QApplication::QApplication;

    void watchWindow(QWidget* window) { window_ = window; }
    void watchGridTiles() { wantTiles_ = true; }
    bool frameDrawn() const { return frameDrawn_; }
    int framesWithTiles() const { return framesWithTiles_; }

    bool notify(QObject* receiver, QEvent* event) override
    {
        const bool paintWatched = event->type() == QEvent::Paint && isWatched(receiver);
        ++depth_;
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (paintWatched)
            paintedSinceFrame_ = true;
        if (depth_ == 0 && paintedSinceFrame_) {
            paintedSinceFrame_ = false;
            ++framesWithTiles_;
            if (!frameDrawn_) {
                frameDrawn_ = true;
                std::printf("till-startup-frame cpu_ms=%.1f rss_kb=%lld\n", processCpuMs(), statusKilobytes("VmRSS"));
                std::fflush(stdout);
                if (const QString grab = qEnvironmentVariable("TILL_STARTUP_GRAB"); !grab.isEmpty() && window_)
                    window_->grab().save(grab);
            }
        }
        return result;
    }

private:
    bool isWatched(QObject* receiver) const
    {
        if (!wantTiles_)
            return receiver == window_;
        auto* view = qobject_cast<QAbstractItemView*>(receiver->parent());
        return view && view->viewport() == receiver && view->objectName() == kGridName && view->model()
            && view->model()->rowCount() > 0;
    }

    QWidget* window_ = nullptr;
    bool wantTiles_ = false;
    bool paintedSinceFrame_ = false;
    bool frameDrawn_ = false;
    int framesWithTiles_ = 0;
    int depth_ = 0;
};

// Runs the event loop until `done` holds or `limitMs` passed; false on the time limit.
template <typename Done>
bool runUntil(Done done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

} // namespace till_startup
