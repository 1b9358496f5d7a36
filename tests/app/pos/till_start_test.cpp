// The till's start-up against the demo back office: the till selling at once from its store, the
// download when online and what it brings, the uploads of what waited, the cashier prompt, the activity
// mode after a sign-in, an invalid session, and an offline start.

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
    // `count` sales recorded at a till opened offline, which then closes; the network is back after.
    void sellOffline(int count)
    {
        DBHelper::instance().insertProducts({tillProduct(1, "Primus")});
        platform.connectivity().setQuietly(Connectivity::None);
        POSHomePageState& offline = open();
        for (int i = 0; i < count; ++i) {
            offline.addToCart(offline.allProducts().front());
            offline.setReceivedText("100000");
            offline.processPayment();
            offline.removeLine(0);
        }
        ASSERT_EQ(offline.unsyncedCount(), count);
        state.reset();
        platform.connectivity().setQuietly(Connectivity::Online);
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
    till.setPrinter();
    till.server.addFault({{"kind", "invalid_token"}, {"endpoint", "get_products_plivane.php"}});
    till.open();
    EXPECT_EQ(till.ui.navigator.rootResets, 1);
    EXPECT_FALSE(till.platform.preferences().contains("user_id"));
    EXPECT_EQ(till.screens.cashierPrompts, 0);
    EXPECT_EQ(till.platform.preferences().getString("usb_printer_name"), "POS-58") << "the machine's printer stays";
}

TEST(TillStartTest, AnotherMerchantSignedInDuringTheDownloadStopsTheStartUp)
{
    OnlineTill till;
    till.server.addFault({{"kind", "slow"}, {"seconds", 0.4}, {"endpoint", "get_products_plivane.php"}});
    till.state = std::make_unique<POSHomePageState>(till.screens);
    QCoro::Task<void> startUp = till.state->start(); // waits on the catalogue download from here
    till.platform.preferences().setInt("user_id", 2);
    session::storeApiToken("other-merchant-token");
    awaitTask(std::move(startUp));
    EXPECT_TRUE(till.server.requests("get_caissiers_plivane.php").empty());
    EXPECT_TRUE(till.server.requests("sync_sales.php").empty());
    EXPECT_EQ(till.screens.cashierPrompts, 0);
    EXPECT_TRUE(till.state->allProducts().empty()) << "nothing of the other merchant's download is shown";
    EXPECT_FALSE(till.state->isSyncing());
}

// A back office that trickles its catalogue holds neither the cashier nor the uploads: the till sells
// from its store at once, says what waits, and the download ends at its time limit.
TEST(TillStartTest, ASlowDownloadLetsTheTillSellAndTheSalesGo)
{
    OnlineTill till;
    till.sellOffline(1);
    BackOfficeLimits limits;
    limits.catalogue = std::chrono::milliseconds(300);
    platform::backOffice().setLimits(limits);
    till.server.addFault({{"kind", "slow"}, {"seconds", 2}, {"endpoint", "get_products_plivane.php"}, {"count", 1}});

    till.state = std::make_unique<POSHomePageState>(till.screens);
    QCoro::Task<void> startUp = till.state->start();
    EXPECT_FALSE(till.state->isLoading()) << "the till sells while the download waits";
    EXPECT_EQ(till.state->allProducts().size(), 1u) << "the stored catalogue";
    EXPECT_EQ(till.state->unsyncedCount(), 1) << "never \"À jour\" while a sale waits";
    EXPECT_TRUE(till.state->isSyncing());

    awaitTask(std::move(startUp));
    EXPECT_EQ(till.state->unsyncedCount(), 0) << "the uploads went after the download gave up";
    EXPECT_EQ(till.server.requests("sync_sales.php").size(), 1u);
    EXPECT_FALSE(till.state->isSyncing());
}

// After a restart or a sign-in, what waited for the back office goes without a tap.
TEST(TillStartTest, AnOnlineStartUploadsWhatWaited)
{
    OnlineTill till;
    till.sellOffline(2);
    POSHomePageState& restarted = till.open();
    EXPECT_EQ(restarted.unsyncedCount(), 0);
    const auto stored = till.server.admin("GET", "/__admin/sales?user_id=1");
    EXPECT_EQ(stored["sales"].size(), 2u);
}

// The activity mode a sale needs is known before the first sale: read from the merchant's file, which
// keeps it through a sign-out, and read again once the download brought it.
TEST(TillStartTest, TheFirstSalesAfterASignInBelongToTheOpenActivity)
{
    const struct {
        const char* when;
        bool online;
    } cases[] = {{"signed in online, the back office in manual mode", true},
                 {"signed in again offline after a sign-out", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        OnlineTill till;
        till.server.admin("POST", "/__admin/activity-mode", {{"mode", "manuel"}});
        DBHelper::instance().insertProducts({tillProduct(1, "Primus")});
        if (!c.online) {
            DBHelper::instance().saveActivitySettings("manuel", std::nullopt, 1); // an earlier download's
            till.platform.connectivity().setQuietly(Connectivity::None);
        }
        ASSERT_FALSE(till.platform.preferences().contains("mode_activite")) << "sign-out emptied the preferences";

        POSHomePageState& state = till.open();
        EXPECT_EQ(state.activityMode(), "manuel");
        ASSERT_TRUE(state.currentActivityId());
        state.addToCart(state.allProducts().front());
        state.setReceivedText("100000");
        const QString saleId = state.processPayment();
        EXPECT_EQ(DBHelper::instance().database().queryValue("SELECT activity_id FROM ventes WHERE id = ?", {saleId}),
                  SqlValue(*state.currentActivityId()));
    }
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
