// The navigation stack: push and pop, replacing the whole stack, and the root route.

#include "ui/navigation_stack.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QWidget* screenNamed(const char* name)
{
    auto* screen = new QLabel(QString::fromLatin1(name));
    screen->setObjectName(QString::fromLatin1(name));
    return screen;
}

bool deletedSoon(const QPointer<QWidget>& screen)
{
    return QTest::qWaitFor([&] { return screen.isNull(); }, 1000);
}

} // namespace

TEST(NavigationStackTest, PushPopAndTheLastScreenStays)
{
    NavigationStack stack([] { return screenNamed("root"); });
    stack.push(screenNamed("till"));
    QPointer<QWidget> settings = screenNamed("settings");
    stack.push(settings);
    EXPECT_EQ(stack.depth(), 2);
    EXPECT_EQ(stack.top(), settings.data());

    stack.pop();
    EXPECT_EQ(stack.top()->objectName(), "till");
    EXPECT_TRUE(deletedSoon(settings));

    stack.pop();
    EXPECT_EQ(stack.depth(), 1) << "the last screen is never popped";
}

TEST(NavigationStackTest, ReplaceAllLeavesNothingToGoBackTo)
{
    NavigationStack stack([] { return screenNamed("root"); });
    QPointer<QWidget> gate = screenNamed("gate");
    QPointer<QWidget> login = screenNamed("login");
    stack.push(gate);
    stack.push(login);

    stack.replaceAll(screenNamed("till"));
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top()->objectName(), "till");
    EXPECT_TRUE(deletedSoon(gate));
    EXPECT_TRUE(deletedSoon(login));

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&stack, &escape);
    EXPECT_EQ(stack.top()->objectName(), "till");
}

TEST(NavigationStackTest, RootRouteBuildsANewFirstScreen)
{
    int built = 0;
    NavigationStack stack([&] {
        ++built;
        return screenNamed("root");
    });
    stack.push(screenNamed("till"));
    stack.push(screenNamed("settings"));
    stack.resetToRoot();
    EXPECT_EQ(built, 1);
    EXPECT_EQ(stack.depth(), 1);
    EXPECT_EQ(stack.top()->objectName(), "root");
}
