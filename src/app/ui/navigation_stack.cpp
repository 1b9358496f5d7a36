/*
 * Keeps one Entry per screen in stack_, in step with the QStackedLayout that shows them. Every way
 * a screen leaves (finish, pop, replaceAll, resetToRoot, or its deletion elsewhere) takes its
 * entry off and resolves its PendingAnswer, and showTop shows the new top and gives it the focus
 * when the top changed. With an application running, awaiters resume on a later turn of the event
 * loop, not inside these calls.
 */
#include "ui/navigation_stack.h"

#include "ui/back_guard.h"
#include "ui/covering_layer.h"

#include <QKeyEvent>
#include <QStackedLayout>

NavigationStack::NavigationStack(ScreenFactory rootFactory, QWidget* parent)
    : QWidget(parent), rootFactory_(std::move(rootFactory)), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigationStack"));
    layout_->setContentsMargins(0, 0, 0, 0);
}

NavigationStack::~NavigationStack()
{
    // The screens go with the stack; their awaiters get no answer.
    for (Entry& entry : stack_) {
        // Disconnected first: the screens are child widgets of the stack, deleted by the QWidget
        // base destructor after this body, when the NavigationStack part is already gone and
        // screenDestroyed must not run.
        if (entry.alive)
            disconnect(entry.alive, &QObject::destroyed, this, &NavigationStack::screenDestroyed);
        entry.answer->resolve(QVariant());
    }
    stack_.clear();
}

// The reference points into stack_ and holds only until stack_ changes, so pushForResult copies
// the answer's shared_ptr at once.
NavigationStack::Entry& NavigationStack::add(QWidget* screen, PushOptions options)
{
    Entry entry;
    entry.screen = screen;
    entry.alive = screen;
    entry.options = options;
    stack_.push_back(std::move(entry));
    layout_->addWidget(screen);
    connect(screen, &QObject::destroyed, this, &NavigationStack::screenDestroyed);
    return stack_.back();
}

void NavigationStack::push(QWidget* screen, PushOptions options)
{
    add(screen, options);
    showTop();
}

QCoro::Task<QVariant> NavigationStack::pushForResult(QWidget* screen, PushOptions options)
{
    std::shared_ptr<PendingAnswer> answer = add(screen, options).answer;
    showTop();
    co_return co_await *answer;
}

bool NavigationStack::pop(QWidget* screen) { return finish(screen, QVariant()); }

bool NavigationStack::finish(QWidget* screen, QVariant result)
{
    // The last screen is never removed, nor one that is not on top: with [root, A, B], finish(A,
    // v) returns false and changes nothing.
    if (!screen || stack_.size() <= 1 || stack_.back().screen != screen)
        return false;
    // Taken off stack_ before showTop, so that top() already gives the screen below; the resolve
    // inside discard is then ignored, the first one winning.
    Entry leaving = std::move(stack_.back());
    stack_.pop_back();
    leaving.answer->resolve(result);
    showTop();
    discard(std::move(leaving));
    return true;
}

void NavigationStack::replaceAll(QWidget* screen)
{
    std::vector<Entry> below;
    // The whole stack is moved out first, so push makes `screen` the only entry and shows it
    // before the old screens are hidden and deleted.
    below.swap(stack_);
    push(screen);
    for (Entry& old : below)
        discard(std::move(old));
}

void NavigationStack::resetToRoot() { replaceAll(rootFactory_()); }

int NavigationStack::depth() const { return static_cast<int>(stack_.size()); }

QWidget* NavigationStack::top() const { return stack_.empty() ? nullptr : stack_.back().alive.data(); }

std::vector<QWidget*> NavigationStack::screens() const
{
    std::vector<QWidget*> result;
    for (const Entry& entry : stack_)
        result.push_back(entry.alive.data());
    return result;
}

bool NavigationStack::isDismissible(const QWidget* screen) const
{
    return screen && stack_.size() > 1 && stack_.back().screen == screen && stack_.back().options.dismissible;
}

bool NavigationStack::canGoBack(const QWidget* screen) const
{
    if (!isDismissible(screen))
        return false;
    const auto* guard = dynamic_cast<const BackGuard*>(screen);
    return !guard || guard->mayGoBack();
}

NavigationStack* NavigationStack::of(const QWidget* widget, QWidget** screen)
{
    // Walks up from `widget` itself: the screen is the ancestor whose parent is the stack, so a
    // button inside screen S yields S.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<NavigationStack*>(w->parentWidget())) {
            if (screen)
                *screen = const_cast<QWidget*>(w);
            return stack;
        }
    }
    return nullptr;
}

void NavigationStack::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (!stack_.empty() && canGoBack(stack_.back().screen))
            pop(stack_.back().screen);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationStack::showTop()
{
    QWidget* screen = top();
    if (!screen)
        return;
    layout_->setCurrentWidget(screen);
    // A layer still open over the screen (a dialog it was showing) takes the focus back itself.
    screen->setFocus();
    emit topChanged(screen);
}

void NavigationStack::discard(Entry entry)
{
    entry.answer->resolve(QVariant());
    QWidget* screen = entry.alive;
    if (!screen)
        return;
    disconnect(screen, &QObject::destroyed, this, &NavigationStack::screenDestroyed);
    CoveringLayer::closeAllOver(screen);
    layout_->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

void NavigationStack::screenDestroyed(QObject* screen)
{
    const auto it = std::find_if(stack_.begin(), stack_.end(), [screen](const Entry& e) { return e.screen == screen; });
    if (it == stack_.end())
        return;
    // Only the loss of the top screen changes what is shown; a screen lost from below just leaves
    // the stack.
    const bool wasTop = std::next(it) == stack_.end();
    it->answer->resolve(QVariant());
    stack_.erase(it);
    if (wasTop)
        showTop();
}
