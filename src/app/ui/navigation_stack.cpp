#include "ui/navigation_stack.h"

#include <QKeyEvent>
#include <QStackedLayout>

NavigationStack::NavigationStack(ScreenFactory rootFactory, QWidget* parent)
    : QWidget(parent), rootFactory_(std::move(rootFactory)), layout_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("navigationStack"));
    layout_->setContentsMargins(0, 0, 0, 0);
}

void NavigationStack::push(QWidget* screen)
{
    stack_.emplace_back(screen);
    layout_->addWidget(screen);
    showScreen(screen);
}

void NavigationStack::pop()
{
    if (stack_.size() <= 1)
        return;
    QWidget* leaving = stack_.back();
    stack_.pop_back();
    showScreen(stack_.back());
    discard(leaving);
}

void NavigationStack::replaceAll(QWidget* screen)
{
    std::vector<QPointer<QWidget>> below;
    below.swap(stack_);
    push(screen);
    for (QWidget* old : below)
        discard(old);
}

void NavigationStack::resetToRoot()
{
    replaceAll(rootFactory_());
}

int NavigationStack::depth() const { return static_cast<int>(stack_.size()); }

QWidget* NavigationStack::top() const { return stack_.empty() ? nullptr : stack_.back().data(); }

std::vector<QWidget*> NavigationStack::screens() const
{
    std::vector<QWidget*> result;
    for (const auto& screen : stack_)
        result.push_back(screen.data());
    return result;
}

void NavigationStack::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        pop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationStack::showScreen(QWidget* screen)
{
    layout_->setCurrentWidget(screen);
    screen->setFocus();
    emit topChanged(screen);
}

void NavigationStack::discard(QWidget* screen)
{
    if (!screen)
        return;
    layout_->removeWidget(screen);
    screen->hide();
    // Later, not now: the screen may be the one whose button asked to leave.
    screen->deleteLater();
}
