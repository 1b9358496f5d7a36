#pragma once
// A real window for the widget tests of ui/: a navigation stack with the dialog and message hosts that
// work on its top screen, shown and active so that focus and keys behave as they do for a user.
// Screens are plain widgets with a few named controls.

#include "ui/navigation_stack.h"
#include "ui/snack_bar_host.h"
#include "ui/window_dialog_host.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

inline QWidget* makeScreen(const QString& name)
{
    auto* screen = new QWidget;
    screen->setObjectName(name);
    auto* layout = new QVBoxLayout(screen);
    auto* field = new QLineEdit;
    field->setObjectName(name + QStringLiteral("Field"));
    layout->addWidget(field);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("%1 %2").arg(name).arg(i));
        button->setObjectName(QStringLiteral("%1Button%2").arg(name).arg(i));
        layout->addWidget(button);
    }
    layout->addStretch();
    return screen;
}

struct UiWindow {
    UiWindow(int width = 800, int height = 600)
    {
        window.setObjectName(QStringLiteral("window"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);
        window.resize(width, height);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Activation comes from the platform in several events; let them all arrive before the test.
        QTest::qWait(1);
    }

    QWidget* push(const QString& name, PushOptions options = {})
    {
        QWidget* screen = makeScreen(name);
        stack->push(screen, options);
        return screen;
    }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        for (T* widget : window.findChildren<T*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }
    QWidget* focus() const { return QApplication::focusWidget(); }

    QWidget window;
    NavigationStack* stack = new NavigationStack([] { return makeScreen(QStringLiteral("root")); });
    SnackBarHost bars{[this] { return stack->top(); }};
    WindowDialogHost dialogs{[this] { return stack->top(); }};
};

// Runs the event loop until `done`, at most two seconds.
template <typename Predicate>
bool eventually(Predicate done)
{
    return QTest::qWaitFor(done, 2000);
}
