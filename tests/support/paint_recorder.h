#pragma once
// Records what a widget was asked to paint: install it as the widget's event filter, then read
// `painted`, the union of the regions of every paint event since.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

struct PaintRecorder : QObject {
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    QRegion painted;
};
