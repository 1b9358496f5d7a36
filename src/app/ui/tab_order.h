#pragma once
// Widgets made after a screen is built (category chips, cart lines) join the end of the window's Tab
// order; this puts them back where they show.

#include <QList>

class QWidget;

namespace ui {

// Puts `widgets`, in their order, right after `after` in the Tab order. Returns the last one placed, or
// `after` when there is none, so that calls can follow each other.
QWidget* chainTabOrder(QWidget* after, const QList<QWidget*>& widgets);

} // namespace ui
