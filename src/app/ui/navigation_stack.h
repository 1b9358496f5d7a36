#pragma once
// The Navigator of the window: screens stacked in a QStackedLayout, only the top one shown. The root
// route "/" is built by the factory given at construction (the session gate).
//
// A screen that leaves is hidden at once, its dialogs, sheets and drawer close (their awaiters get no
// answer), and it is deleted on the next turn of the event loop (it may be the one whose button asked
// to leave).

#include "ui/navigator.h"
#include "ui/pending_answer.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QStackedLayout;

class NavigationStack : public QWidget, public Navigator {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*()>;

    explicit NavigationStack(ScreenFactory rootFactory, QWidget* parent = nullptr);
    ~NavigationStack() override;

    void push(QWidget* screen, PushOptions options = {}) override;
    QCoro::Task<QVariant> pushForResult(QWidget* screen, PushOptions options = {}) override;
    bool pop(QWidget* screen) override;
    bool finish(QWidget* screen, QVariant result) override;
    void replaceAll(QWidget* screen) override;
    void resetToRoot() override;
    int depth() const override;
    QWidget* top() const override;
    QWidget* screenParent() const override { return const_cast<NavigationStack*>(this); }

    // Screens from the bottom of the stack to the top.
    std::vector<QWidget*> screens() const;
    // Whether the back action may ever remove `screen`: on top, not the last one, dismissible.
    bool isDismissible(const QWidget* screen) const;
    // Whether it may now: dismissible, and not refusing it for the moment (BackGuard).
    bool canGoBack(const QWidget* screen) const;

    // The stack that shows `widget` (or one of its ancestors) as a screen, and that screen.
    static NavigationStack* of(const QWidget* widget, QWidget** screen = nullptr);

signals:
    void topChanged(QWidget* screen);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Entry {
        QWidget* screen = nullptr;  // compared only: the widget may be gone
        QPointer<QWidget> alive;
        PushOptions options;
        std::shared_ptr<PendingAnswer> answer = PendingAnswer::create();
    };

    Entry& add(QWidget* screen, PushOptions options);
    void showTop();
    void discard(Entry entry);
    void screenDestroyed(QObject* screen);

    ScreenFactory rootFactory_;
    QStackedLayout* layout_;
    std::vector<Entry> stack_;
};
