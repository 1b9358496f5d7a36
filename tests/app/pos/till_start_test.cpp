// The till's start-up against the demo back office: the download when online, what it reads from the
// store afterwards, the cashier prompt, an invalid session, and an offline start.

#include "till_fixture.h"

#include "platform/session.h"
#include "support/backoffice_server.h"

#include <gtest/gtest.h>

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

struct OnlineTill : TillFixture {
    OnlineTill()
    {
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        session::storeApiToken(server.signInDemo());
        platform.connectivity().set(Connectivity::Online);
    }
    BackofficeServer& server = BackofficeEnvironment::server();
};

} // namespace

TEST(TillStartTest, OnlineStartDownloadsThenSellsFromTheStore)
{
    OnlineTill till;
    EXPECT_EQ(POSHomePageState(till.screens).title(), "Brindovel POS"); // before the shop name is read
    POSHomePageState& state = till.open();
    EXPECT_FALSE(state.isLoading());
    EXPECT_TRUE(state.isOnline());
    EXPECT_EQ(state.companyName(), "Snack-Bar Le Baobab Doré");
    EXPECT_EQ(state.title(), "Snack-Bar Le Baobab Doré");
    EXPECT_TRUE(state.tvaEnabled());
    EXPECT_EQ(state.tvaRate(), 16);
    EXPECT_EQ(state.mainCurrency(), "CDF");
    EXPECT_EQ(state.usdRate(), 2850);
    EXPECT_EQ(state.allProducts().size(), DBHelper::instance().getProducts(1).size());
    EXPECT_GT(state.allProducts().size(), 50u);
    EXPECT_TRUE(till.platform.preferences().contains("last_online_check"));
    EXPECT_EQ(till.screens.cashierPrompts, 1); // cashiers exist and none is active
}

TEST(TillStartTest, AnActiveCashierIsNotAskedAgain)
{
    OnlineTill till;
    till.platform.preferences().setString("active_caissier_id", "1");
    till.platform.preferences().setString("active_caissier_nom", "Awa");
    till.open();
    EXPECT_EQ(till.screens.cashierPrompts, 0);
}

TEST(TillStartTest, AFailedDownloadLeavesTheTillOnItsLocalData)
{
    OnlineTill till;
    DBHelper::instance().insertProducts({tillProduct(1, "Local")});
    till.server.addFault({{"kind", "status"}, {"endpoint", "get_products_plivane.php"}});
    POSHomePageState& state = till.open();
    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.allProducts().size(), 1u);
    EXPECT_EQ(state.companyName(), "Entreprise"); // never stored: the download did not get that far
    EXPECT_EQ(till.ui.navigator.rootResets, 0);
}

TEST(TillStartTest, AnInvalidSessionSignsOutToTheRoot)
{
    OnlineTill till;
    till.server.addFault({{"kind", "invalid_token"}, {"endpoint", "get_products_plivane.php"}});
    POSHomePageState& state = till.open();
    EXPECT_EQ(till.ui.navigator.rootResets, 1);
    EXPECT_FALSE(till.platform.preferences().contains("user_id"));
    EXPECT_TRUE(state.isLoading()); // the till never opened
    EXPECT_EQ(till.screens.cashierPrompts, 0);
}

TEST(TillStartTest, OfflineStartReadsTheStoreOnly)
{
    TillFixture till; // offline, nothing listens at the site root
    till.platform.preferences().setString("company_name", "");
    till.platform.preferences().setString("mode_activite", "manuel");
    DBHelper::instance().insertProducts({tillProduct(1, "Local")});
    DBHelper::instance().database().execute(
        "INSERT INTO ventes (id, user_id, total, synced) VALUES ('a', 1, 10, 0), ('b', 1, 10, 1)");
    POSHomePageState& state = till.open();
    EXPECT_FALSE(state.isOnline());
    EXPECT_EQ(state.title(), "Brindovel POS"); // an empty stored name
    EXPECT_EQ(state.unsyncedCount(), 1);
    EXPECT_EQ(state.activityMode(), "manuel");
    ASSERT_TRUE(state.currentActivityId());
    EXPECT_EQ(DBHelper::instance().getOpenActivity(1).value()["id"], SqlValue(*state.currentActivityId()));
    EXPECT_FALSE(till.platform.preferences().contains("last_online_check"));

    till.platform.connectivity().set(Connectivity::Online);
    EXPECT_TRUE(state.isOnline());
}

TEST(TillStartTest, WithoutAMerchantTheTillOpensEmpty)
{
    TillFixture till;
    till.platform.preferences().remove("user_id");
    POSHomePageState& state = till.open();
    EXPECT_FALSE(state.isLoading());
    EXPECT_TRUE(state.allProducts().empty());
    EXPECT_EQ(till.screens.cashierPrompts, 0);
}

TEST(TillStartTest, SignOutClearingKeepsTheTableKeysWithTheirTypes)
{
    TestPlatform platform;
    PreferencesStore& preferences = platform.preferences();
    preferences.setString("table_drafts_1", "[{\"number\":2}]");
    preferences.setStringList("table_servers_1", {"Paul", "Zoé"});
    preferences.setBool("tables_mode_enabled_7", true);
    preferences.setInt("user_id", 1);
    preferences.setString("company_name", "Snack");
    preferences.setString("active_caissier_id", "3");
    preferences.setStringList("debug_log_entries", {"x"});
    POSHomePageState::clearPrefsKeepingTableData(preferences);
    platform.reopenPreferences(); // as written to the file
    EXPECT_EQ(platform.preferences().keys(), (QStringList{"table_drafts_1", "table_servers_1", "tables_mode_enabled_7"}));
    EXPECT_EQ(platform.preferences().getString("table_drafts_1"), "[{\"number\":2}]");
    EXPECT_EQ(platform.preferences().getStringList("table_servers_1"), (QStringList{"Paul", "Zoé"}));
    EXPECT_EQ(platform.preferences().getBool("tables_mode_enabled_7"), true);
}
