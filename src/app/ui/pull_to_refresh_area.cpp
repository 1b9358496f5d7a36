/*
 * Follows presses and wheel turns on its own viewport and only emits refreshRequested. It never
 * sets refreshing_ itself, so the owner must call setRefreshing to show the spinner and to hold
 * back further requests.
 */
#include "ui/pull_to_refresh_area.h"

#include "ui/progress_spinner.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

PullToRefreshArea::PullToRefreshArea(QWidget* parent) : QScrollArea(parent), spinner_(new ProgressSpinner(Qt::white, 28, this))
{
    spinner_->hide();
}

void PullToRefreshArea::setRefreshing(bool refreshing)
{
    refreshing_ = refreshing;
    spinner_->setVisible(refreshing);
    spinner_->raise();
}

bool PullToRefreshArea::atTop() const { return verticalScrollBar()->value() == verticalScrollBar()->minimum(); }

void PullToRefreshArea::pulled(int distance)
{
    if (distance >= kPullThreshold && !refreshing_)
        emit refreshRequested();
}

bool PullToRefreshArea::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        dragging_ = mouse->button() == Qt::LeftButton && atTop();
        dragStartY_ = mouse->position().toPoint().y();
        break;
    }
    case QEvent::MouseButtonRelease:
        // Only the distance between press and release counts; no move events are watched, so
        // nothing follows the finger during the drag.
        if (dragging_)
            pulled(static_cast<QMouseEvent*>(event)->position().toPoint().y() - dragStartY_);
        dragging_ = false;
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void PullToRefreshArea::wheelEvent(QWheelEvent* event)
{
    if (atTop() && event->angleDelta().y() > 0) {
        // Every notch of the wheel (120 units) pulls 40 pixels.
        wheelPull_ += event->angleDelta().y() / 3;
        // Two notches give 80 and emit; the build-up then restarts at zero, as it also does
        // whenever the wheel turns the other way or the area is not at its top.
        if (wheelPull_ >= kPullThreshold) {
            wheelPull_ = 0;
            pulled(kPullThreshold);
        }
        event->accept();
        return;
    }
    wheelPull_ = 0;
    QScrollArea::wheelEvent(event);
}

void PullToRefreshArea::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    spinner_->move((width() - spinner_->sizeHint().width()) / 2, 8);
    spinner_->resize(spinner_->sizeHint());
}
