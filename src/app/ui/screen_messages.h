#pragma once
// Message bars for a screen's state. A state is a child of its screen; its bars belong to that
// screen, so a bar that comes after a wait is dropped once the screen is gone rather than shown over
// whatever screen is on top by then. A state without a screen (tests) uses the screen on top.

#include <QColor>
#include <QString>

class QObject;
class QWidget;

namespace ui {

// The screen `state` belongs to: its parent widget, or null.
QWidget* screenOf(const QObject* state);
void showScreenBar(const QObject* state, const QString& text, const QColor& background);

} // namespace ui
