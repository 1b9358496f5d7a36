/*
 * Watches the scroll area's viewport through an event filter and owns a round indicator, a child
 * of the area, that moves down with the drag. A press at the top records pressedAt_, a drag of at
 * least kStartsAfter turns on pulling_, and the release compares pulled_ with kThreshold; the
 * wheel builds up wheelPull_ instead. While refreshing_ or disabled, the filter lets every event
 * through, and only setRefreshing(false) hides the spinning indicator.
 */
#include "ui/pull_to_refresh.h"

#include "ui/progress_spinner.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kIndicatorSize = 44;
constexpr int kRestingOffset = 16;

} // namespace

PullToRefresh::PullToRefresh(QAbstractScrollArea* area) : QObject(area), area_(area), indicator_(new QWidget(area))
{
    setObjectName(QStringLiteral("pullToRefresh"));
    indicator_->setObjectName(QStringLiteral("pullIndicator"));
    indicator_->setAttribute(Qt::WA_StyledBackground);
    indicator_->setStyleSheet(QStringLiteral("#pullIndicator { background: white; border-radius: %1px; }").arg(kIndicatorSize / 2));
    indicator_->setFixedSize(kIndicatorSize, kIndicatorSize);
    auto* layout = new QVBoxLayout(indicator_);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(new ProgressSpinner(theme::blue, kIndicatorSize - 16));
    indicator_->hide();
    area_->viewport()->installEventFilter(this);
}

void PullToRefresh::setEnabled(bool enabled)
{
    enabled_ = enabled;
    // A pull under way is dropped at once, but an indicator shown for a running refresh stays
    // until setRefreshing(false).
    if (!enabled && !refreshing_) {
        pressedAt_.reset();
        pulling_ = false;
        indicator_->hide();
    }
}

void PullToRefresh::setRefreshing(bool refreshing)
{
    refreshing_ = refreshing;
    // Clears a half-made wheel pull, so the next wheel gesture starts from zero.
    wheelPull_ = 0;
    if (refreshing) {
        placeIndicator(kThreshold);
        indicator_->show();
        indicator_->raise();
    } else {
        indicator_->hide();
    }
}

void PullToRefresh::placeIndicator(int pulled)
{
    // The indicator hangs above the top and comes in with the pull, stopping at kThreshold: pulled
    // 0 gives y = -28, pulled 80 gives y = 52.
    const int y = std::min(pulled, kThreshold) - kIndicatorSize + kRestingOffset;
    indicator_->move((area_->width() - kIndicatorSize) / 2, y);
}

bool PullToRefresh::atTop() const
{
    const QScrollBar* bar = area_->verticalScrollBar();
    return bar->value() == bar->minimum();
}

bool PullToRefresh::wheeled(const QWheelEvent* wheel)
{
    // A wheel turned downwards, a list not at its top, or wheel pulls not wanted: the build-up
    // resets and false lets the viewport scroll as usual.
    if (!wheelPulls_ || !atTop() || wheel->angleDelta().y() <= 0) {
        wheelPull_ = 0;
        return false;
    }
    // Every notch of the wheel (120 units) pulls 40 pixels.
    wheelPull_ += wheel->angleDelta().y() / 3;
    if (wheelPull_ >= kThreshold) {
        setRefreshing(true);
        emit refreshRequested();
    }
    return true;
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != area_->viewport() || !enabled_ || refreshing_)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && atTop())
            pressedAt_ = mouse->position();
        pulling_ = false;
        pulled_ = 0;
        return false;
    }
    case QEvent::MouseMove: {
        if (!pressedAt_)
            return false;
        const int drag = static_cast<int>(static_cast<QMouseEvent*>(event)->position().y() - pressedAt_->y());
        // Until the drag reaches 10 px downwards, the event passes on, so a tap or a small jitter
        // stays a click; once pulling_ is on, dragging back up keeps the pull going, with pulled_
        // clamped at 0.
        if (!pulling_ && drag < kStartsAfter)
            return false;
        pulling_ = true;
        pulled_ = std::max(0, drag);
        placeIndicator(pulled_);
        indicator_->show();
        indicator_->raise();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const bool wasPulling = pulling_;
        pressedAt_.reset();
        pulling_ = false;
        if (!wasPulling)
            return false;
        if (pulled_ >= kThreshold) {
            setRefreshing(true);
            emit refreshRequested();
        } else {
            indicator_->hide();
        }
        return true; // the end of a pull, not a tap on a tile
    }
    case QEvent::Wheel:
        return wheeled(static_cast<QWheelEvent*>(event));
    default:
        return false;
    }
}
