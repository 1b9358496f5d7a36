#pragma once
// A layer over one screen (its owner): a dialog, a bottom sheet or the side drawer. While it is shown it
// holds the keyboard and the mouse: Tab and Shift+Tab cycle through its own controls only, the covered
// screen's shortcuts do not fire, a widget under it that takes the focus gives it back, and clicks,
// wheel turns and keys that nothing in the layer uses stop at the layer. When it hides, the focus goes
// back to where it was before it opened.
//
// The layer is a child of its owner, so it is hidden while another screen covers the owner and is
// destroyed with it. Several layers may be open on one screen (a dialog over a sheet): the one on top
// holds the keyboard.

#include <QPointer>
#include <QWidget>

class CoveringLayer : public QWidget {
    Q_OBJECT
public:
    explicit CoveringLayer(QWidget* owner);

    QWidget* owner() const { return owner_; }
    // The top layer shown over `owner`, if any.
    static CoveringLayer* topLayerOf(const QWidget* owner);
    // The owner screen is leaving (popped, replaced): every layer over it closes now.
    static void closeAllOver(QWidget* owner);

protected:
    // Shows the layer over its owner and gives the focus to `initialFocus` (the layer itself if null).
    void cover(QWidget* initialFocus);
    // Hides the layer and gives the focus back.
    void uncover();
    // Called by closeAllOver: the layer closes as if dismissed.
    virtual void ownerLeaving() = 0;
    // Place the layer's panel after the owner changed size.
    virtual void ownerResized() {}

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool holdsKeyboard() const;
    void keepFocusInside(QWidget* now);
    QList<QWidget*> focusChain() const;

    QWidget* owner_;
    QPointer<QWidget> focusBefore_;
    QPointer<QWidget> initialFocus_;
    bool releasing_ = false;
};
