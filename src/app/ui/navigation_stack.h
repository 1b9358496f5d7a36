#pragma once
// The Navigator of the window: screens stacked in a QStackedWidget, only the top one shown. The root
// route "/" is built by the factory given at construction (the session gate).

#include "ui/navigator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QStackedLayout;

class NavigationStack : public QWidget, public Navigator {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*()>;

    explicit NavigationStack(ScreenFactory rootFactory, QWidget* parent = nullptr);

    void push(QWidget* screen) override;
    void pop() override;
    void replaceAll(QWidget* screen) override;
    void resetToRoot() override;
    int depth() const override;
    QWidget* top() const override;

    // Screens from the bottom of the stack to the top.
    std::vector<QWidget*> screens() const;

signals:
    void topChanged(QWidget* screen);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showScreen(QWidget* screen);
    void discard(QWidget* screen);

    ScreenFactory rootFactory_;
    QStackedLayout* layout_;
    std::vector<QPointer<QWidget>> stack_;
};
