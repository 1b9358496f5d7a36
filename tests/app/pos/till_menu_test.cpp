// The menu's "Mode commande" switch, and its "Clôturer l’activité" through the till's state: without an open activity a bar says so and
// no screen opens; with one, the closure screen gets the activity and the activity it opens becomes the
// till's, while a closure left without a result changes nothing.

#include "pos/menu/till_drawer.h"
#include "till_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ClosureScreenScript {
    std::vector<QString> opened; // "user|activity|currency"
    std::optional<QString> answer;
};

POSHomePageState::ClosureScreen scripted(ClosureScreenScript* script)
{
    return [script](qint64 userId, QString activityId, QString currency) -> QCoro::Task<std::optional<QString>> {
        script->opened.push_back(QStringLiteral("%1|%2|%3").arg(userId).arg(activityId, currency));
        co_return script->answer;
    };
}

} // namespace

TEST(TillMenuTest, ClosingTheActivityNeedsAnOpenOneAndTakesTheNextActivityItOpens)
{
    TillFixture till;
    till.open();
    ClosureScreenScript script;

    awaitTask(till.state->closeActivityFromMenu(scripted(&script)));
    EXPECT_EQ(till.ui.messages.lastText(), "Aucune activité ouverte n'a été trouvée.");
    EXPECT_TRUE(script.opened.empty());

    DBHelper::instance().createActivity(TillFixture::kUserId, QStringLiteral("A1"));
    awaitTask(till.state->closeActivityFromMenu(scripted(&script))); // left without a result
    ASSERT_EQ(script.opened.size(), 1u);
    EXPECT_EQ(script.opened[0], QStringLiteral("1|A1|") + till.state->mainCurrency());
    const std::optional<QString> before = till.state->currentActivityId();

    script.answer = QStringLiteral("A2");
    awaitTask(till.state->closeActivityFromMenu(scripted(&script)));
    EXPECT_EQ(till.state->currentActivityId(), QStringLiteral("A2"));
    EXPECT_NE(before, QStringLiteral("A2"));
}

// The "Mode commande" switch of the menu: a tap on its row or Space on the switch asks the till for the
// other mode and closes the menu; the switch itself only ever shows the till's answer.
TEST(TillMenuTest, TheOrderModeSwitchAnswersItsRowAndSpaceAndShowsOnlyTheTillsValue)
{
    TillDrawer drawer({TillMenuEntry::tablesModeSwitch()});
    drawer.resize(304, 600);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    QSignalSpy wanted(&drawer, &TillDrawer::tablesModeWanted);
    QSignalSpy closing(&drawer, &TillDrawer::closeRequested);
    auto* toggle = drawer.findChild<QAbstractButton*>(QStringLiteral("tablesModeSwitch"));
    auto* subtitle = drawer.findChild<QLabel*>(QStringLiteral("tablesModeSubtitle"));
    ASSERT_TRUE(toggle && subtitle);

    QWidget* row = drawer.findChild<QWidget*>(QStringLiteral("tablesModeRow"));
    QTest::mouseClick(row, Qt::LeftButton, {}, subtitle->mapTo(row, subtitle->rect().center()));
    ASSERT_EQ(wanted.count(), 1);
    EXPECT_TRUE(wanted.last().at(0).toBool());
    EXPECT_EQ(closing.count(), 1);
    EXPECT_FALSE(toggle->isChecked()) << "the till has not answered yet";

    TillMenuStatus status;
    status.tablesModeEnabled = true;
    drawer.render(status);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(subtitle->text(), "Activé (bar, restaurant)");

    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_EQ(wanted.count(), 2);
    EXPECT_FALSE(wanted.last().at(0).toBool());
    EXPECT_TRUE(toggle->isChecked());
}
