#pragma once
// The side drawer of a screen (the till menu): a panel along the left edge over a dimmed scrim. Opened
// and closed from code; a tap on the scrim, Escape or the back key close it. While open it holds the
// keyboard like a dialog does, and it closes when its screen leaves.

#include "ui/covering_layer.h"

class DrawerHost : public CoveringLayer {
    Q_OBJECT
public:
    // Over `screen`, closed; `panel` (the menu) becomes the drawer's.
    DrawerHost(QWidget* screen, QWidget* panel);

    void open();
    void close();
    bool isOpen() const { return !isHidden(); }
    QWidget* panel() const { return panel_; }

signals:
    void opened();
    void closed();

protected:
    void ownerLeaving() override { close(); }
    void ownerResized() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* panel_;
};
