/*
 * Draws a left-edge panel over a scrim that fills the whole owner screen, and shows or hides it
 * through the covering layer's cover and uncover. The panel is reparented to the drawer, so it
 * moves and hides with it. The panel is sized on each owner resize, and a press outside it, Escape
 * or Back closes the drawer.
 */
#include "ui/drawer_host.h"

#include "ui/theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int kDrawerWidth = 304;
constexpr int kEdgeLeftVisible = 56; // the scrim stays reachable on a narrow window

} // namespace

DrawerHost::DrawerHost(QWidget* screen, QWidget* panel) : CoveringLayer(screen), panel_(panel)
{
    setObjectName(QStringLiteral("drawer"));
    panel_->setParent(this);
    panel_->setAutoFillBackground(true);
    QPalette palette = panel_->palette();
    palette.setColor(QPalette::Window, theme::navy);
    panel_->setPalette(palette);
}

void DrawerHost::open()
{
    // The isOpen guards in open and close keep opened and closed from being emitted twice in a
    // row.
    if (isOpen())
        return;
    cover(panel_->focusProxy() ? panel_->focusProxy() : nullptr);
    emit opened();
}

void DrawerHost::close()
{
    if (!isOpen())
        return;
    uncover();
    emit closed();
}

void DrawerHost::ownerResized()
{
    // Leaves at least 56 pixels of scrim on the right: in a 320-wide window the panel is min(304,
    // 264) = 264 wide, and it is never narrower than 0.
    const int panelWidth = std::min(kDrawerWidth, std::max(width() - kEdgeLeftVisible, 0));
    panel_->setGeometry(0, 0, panelWidth, height());
}

void DrawerHost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back)
        close();
    event->accept();
}

void DrawerHost::mousePressEvent(QMouseEvent* event)
{
    // Accepted before the test, so no press falls through to the screen below, whether or not it
    // closes the drawer.
    event->accept();
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void DrawerHost::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), theme::scrim);
}
