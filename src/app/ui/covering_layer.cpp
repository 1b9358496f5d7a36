/*
 * The layer spans its owner, follows its resizes and deletion through an event filter, and watches
 * every focus change in the application. cover records where the focus was, then shows and raises
 * the layer; uncover gives that focus back before hiding. holdsKeyboard is the shared test of
 * keepFocusInside and focusNextPrevChild: only the topmost visible layer, and not while it is
 * uncovering, steers the focus. The input handlers accept their events so they stop at the layer.
 */
#include "ui/covering_layer.h"

#include <QApplication>
#include <QKeyEvent>

CoveringLayer::CoveringLayer(QWidget* owner) : QWidget(owner), owner_(owner)
{
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(owner->rect());
    owner->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocusInside(now); });
    // Starts hidden; only cover shows it.
    hide();
}

CoveringLayer* CoveringLayer::topLayerOf(const QWidget* owner)
{
    if (!owner)
        return nullptr;
    const QObjectList& children = owner->children();
    // Children are kept in stacking order: the last one raised is on top.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* layer = qobject_cast<CoveringLayer*>(*it);
        if (layer && !layer->isHidden())
            return layer;
    }
    return nullptr;
}

void CoveringLayer::closeAllOver(QWidget* owner)
{
    if (!owner)
        return;
    const QList<CoveringLayer*> layers = owner->findChildren<CoveringLayer*>(QString(), Qt::FindDirectChildrenOnly);
    // Walks the list from its end back, calling each layer's own close.
    for (auto it = layers.crbegin(); it != layers.crend(); ++it)
        (*it)->ownerLeaving();
}

void CoveringLayer::cover(QWidget* initialFocus)
{
    // Only on the first cover: a second call while shown keeps the focus from before the layer
    // opened, not a widget inside it.
    if (isHidden())
        focusBefore_ = QApplication::focusWidget();
    initialFocus_ = initialFocus ? initialFocus : this;
    setGeometry(owner_->rect());
    ownerResized();
    show();
    // Raising makes it the owner's last child, which topLayerOf takes as the top.
    raise();
    initialFocus_->setFocus(Qt::OtherFocusReason);
}

void CoveringLayer::uncover()
{
    // Read before hiding, since afterwards nothing inside the layer can hold the focus.
    const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
    // The focus moves out before the layer hides, so that Qt does not look for a new one inside it.
    releasing_ = true;
    // The earlier widget gets the focus back only if the layer held it and that widget still
    // exists, shows and is enabled.
    if (hadFocus && focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    hide();
    releasing_ = false;
    focusBefore_.clear();
}

bool CoveringLayer::holdsKeyboard() const
{
    // releasing_ keeps keepFocusInside from pulling back the focus that uncover hands out.
    return !releasing_ && isVisible() && topLayerOf(owner_) == this;
}

void CoveringLayer::keepFocusInside(QWidget* now)
{
    if (!now || !holdsKeyboard() || now == this || isAncestorOf(now))
        return;
    // Only widgets of the covered screen are sent back: another window keeps its focus.
    if (now == owner_ || owner_->isAncestorOf(now)) {
        // Back to the first-focused widget while it shows, else to the layer itself.
        QWidget* target = initialFocus_ && initialFocus_->isVisible() ? initialFocus_.data() : this;
        target->setFocus(Qt::OtherFocusReason);
    }
}

QList<QWidget*> CoveringLayer::focusChain() const
{
    QList<QWidget*> chain;
    // Follows Qt's focus chain from the layer round to the layer again, keeping visible, enabled
    // descendants that take Tab.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain()) {
        if (isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus))
            chain.append(widget);
    }
    return chain;
}

bool CoveringLayer::focusNextPrevChild(bool next)
{
    if (!holdsKeyboard())
        return QWidget::focusNextPrevChild(next);
    const QList<QWidget*> chain = focusChain();
    if (chain.isEmpty()) {
        // With nothing to Tab to, the focus stays on the layer itself.
        setFocus(Qt::TabFocusReason);
        return true;
    }
    QWidget* current = QApplication::focusWidget();
    qsizetype index = chain.indexOf(current);
    // A focus outside the chain starts from an end, so with 3 entries Tab gives (2+1)%3 = 0, the
    // first, and Shift+Tab (0-1+3)%3 = 2, the last.
    if (index < 0)
        index = next ? chain.size() - 1 : 0;
    index = next ? (index + 1) % chain.size() : (index - 1 + chain.size()) % chain.size();
    chain[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool CoveringLayer::event(QEvent* event)
{
    // Accepting the override turns a shortcut of the covered window into a plain key press, which
    // stops here.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool CoveringLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_) {
        if (event->type() == QEvent::Resize) {
            // Keeps covering the whole owner, then lets the subclass place its panel.
            setGeometry(owner_->rect());
            ownerResized();
        } else if (event->type() == QEvent::DeferredDelete) {
            // The owner is about to be deleted, so its layers close first.
            ownerLeaving();
        }
    }
    // Owner events are only observed here, never consumed.
    return QWidget::eventFilter(watched, event);
}

// Accepting keys, clicks and wheel turns keeps them from reaching the covered owner.
void CoveringLayer::keyPressEvent(QKeyEvent* event) { event->accept(); }
void CoveringLayer::mousePressEvent(QMouseEvent* event) { event->accept(); }
void CoveringLayer::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void CoveringLayer::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }
void CoveringLayer::wheelEvent(QWheelEvent* event) { event->accept(); }
