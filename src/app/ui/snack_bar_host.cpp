/*
 * Sends each bar request to the bar of its owning screen, or to the current screen's bar when no
 * owner is set, and reads the current screen's bar for hiding and for its text.
 */
#include "ui/snack_bar_host.h"

#include "platform/console.h"
#include "ui/snack_bar.h"

void SnackBarHost::showSnackBar(const SnackBarRequest& request)
{
    QWidget* screen = nullptr;
    if (request.owner) {
        // An owner that was set but is now null means its screen was destroyed, so the message is
        // dropped rather than shown on another screen.
        screen = request.owner->data();
        if (!screen)
            return; // its screen is gone: nobody would read it
    } else {
        screen = currentScreen_();
    }
    if (!screen) {
        console::line(QStringLiteral("⚠️ Message sans écran pour l'afficher : ") + request.text);
        return;
    }
    SnackBar::of(screen)->present(request);
}

void SnackBarHost::hideSnackBar()
{
    if (SnackBar* bar = currentBar())
        bar->dismiss();
}

SnackBar* SnackBarHost::currentBar() const
{
    QWidget* screen = currentScreen_();
    return screen ? screen->findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QString SnackBarHost::currentText() const
{
    SnackBar* bar = currentBar();
    return bar && bar->isShowing() ? bar->text() : QString();
}
