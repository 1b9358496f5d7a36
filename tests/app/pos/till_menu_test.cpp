// The menu's "Clôturer l’activité" through the till's state: without an open activity a bar says so and
// no screen opens; with one, the closure screen gets the activity and the activity it opens becomes the
// till's, while a closure left without a result changes nothing.

#include "till_fixture.h"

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
