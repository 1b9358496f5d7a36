/*
 * Builds a bar request for a state's message and hands it to the installed message host, tagged
 * with the state's parent widget when it has one.
 */
#include "ui/screen_messages.h"

#include "ui/ui_services.h"

#include <QPointer>
#include <QWidget>

namespace ui {

QWidget* screenOf(const QObject* state) { return state ? qobject_cast<QWidget*>(state->parent()) : nullptr; }

void showScreenBar(const QObject* state, const QString& text, const QColor& background)
{
    SnackBarRequest request;
    request.text = text;
    request.background = background;
    // Without a parent widget the owner stays empty, so the host uses the screen on top.
    if (QWidget* screen = screenOf(state))
        request.owner = QPointer<QWidget>(screen);
    messages().showSnackBar(request);
}

} // namespace ui
