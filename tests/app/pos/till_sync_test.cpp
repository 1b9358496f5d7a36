// The till's synchronisation runs against the demo back office: the connectivity watch, the tap on the
// sync indicator and the pull on the grid, their messages, and how they keep clear of each other; the
// uploads that come on their own while sales wait, and a VAT change waiting for its upload.

#include "till_fixture.h"

#include "platform/session.h"
#include "services/caissier_service.h"
#include "services/sync_gate.h"
#include "support/backoffice_server.h"
#include "ui/theme.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

QCoro::Task<void> noPause(std::chrono::milliseconds) { co_return; }

struct SyncingTill : TillFixture {
    SyncingTill()
    {
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        session::storeApiToken(server.signInDemo());
        platform.preferences().setString("active_caissier_id", "1");
        platform.preferences().setString("active_caissier_nom", "Awa");
        // The till opens offline, so that its start-up downloads nothing, then the network comes.
        open();
        state->setUploadPause(&noPause);
        platform.connectivity().set(Connectivity::Online);
        waitUntilIdle();
    }

    // `count` sales recorded as the payment records them.
    void sell(int count)
    {
        if (state->allProducts().empty())
            DBHelper::instance().insertProducts({tillProduct(1, "Primus", "Bières", 1000)});
        state->replaceProducts(DBHelper::instance().getProducts(kUserId));
        for (int i = 0; i < count; ++i) {
            state->addToCart(state->allProducts().front());
            state->setReceivedText("100000");
            state->processPayment();
            state->removeLine(0);
        }
    }
    void waitUntilIdle()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !state->isSyncing() && !SyncGate::instance().busy(); }, 20000));
    }
    // Every sale id the back office was sent, with how many times.
    std::map<std::string, int> sentSaleIds()
    {
        std::map<std::string, int> sent;
        for (const json& request : server.requests("sync_sales.php"))
            for (const json& entry : request["body_json"]["data"])
                ++sent[entry["vente"]["id"].get<std::string>()];
        return sent;
    }
    size_t storedAtBackOffice()
    {
        const json answer = server.admin("GET", "/__admin/sales?user_id=1");
        return answer["sales"].size();
    }
    const SnackBarRequest& lastBar() { return ui.messages.shown.back(); }

    BackofficeServer& server = BackofficeEnvironment::server();
};

} // namespace

TEST(TillSyncTest, GoingOnlineUploadsEverythingAndGoingOfflineMidRunDoesNotStopIt)
{
    SyncingTill till;
    till.platform.connectivity().set(Connectivity::None);
    till.sell(15);
    EXPECT_EQ(till.state->unsyncedCount(), 15);
    till.server.addFault({{"kind", "slow"}, {"seconds", 0.5}, {"endpoint", "sync_sales.php"}, {"count", 1}});

    till.platform.connectivity().set(Connectivity::Online);
    EXPECT_TRUE(till.state->isSyncing());
    EXPECT_TRUE(till.platform.preferences().contains("last_online_check"));
    till.platform.connectivity().set(Connectivity::None); // while the first batch is on its way
    EXPECT_FALSE(till.state->isOnline());
    till.waitUntilIdle();

    EXPECT_EQ(till.state->unsyncedCount(), 0);
    EXPECT_EQ(till.storedAtBackOffice(), 15u);
    EXPECT_FALSE(till.state->isOnline());
}

TEST(TillSyncTest, AWatchReportDuringARunNeverSendsTheSameSalesTwiceAtOnce)
{
    SyncingTill till;
    till.platform.connectivity().set(Connectivity::None);
    till.sell(12);
    till.server.addFault({{"kind", "slow"}, {"seconds", 0.6}, {"endpoint", "sync_sales.php"}, {"count", 1}});
    till.platform.connectivity().set(Connectivity::Online); // a watch run starts

    // The network flickers while the first batch is on its way: the watch asks again twice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.server.requests("sync_sales.php").size() == 1; }, 5000));
    till.platform.connectivity().set(Connectivity::None);
    till.platform.connectivity().set(Connectivity::Online);
    till.platform.connectivity().set(Connectivity::Online);
    till.waitUntilIdle();

    const std::map<std::string, int> sent = till.sentSaleIds();
    EXPECT_EQ(sent.size(), 12u);
    for (const auto& [id, times] : sent)
        EXPECT_EQ(times, 1) << id << " was sent again by a second run";
    EXPECT_EQ(till.state->unsyncedCount(), 0);
}

TEST(TillSyncTest, TappingSyncDuringARunDoesNothing)
{
    SyncingTill till;
    till.server.addFault({{"kind", "slow"}, {"seconds", 0.5}, {"endpoint", "get_products_plivane.php"}, {"count", 1}});
    ::testing::internal::CaptureStdout();
    QCoro::Task<void> first = till.state->fullSynchronisation();
    EXPECT_TRUE(till.state->isSyncing());
    awaitTask(till.state->fullSynchronisation()); // the second tap ends at once
    awaitTask(std::move(first));
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());

    EXPECT_EQ(till.server.requests("get_products_plivane.php").size(), 1u);
    EXPECT_EQ(console.count("=== TEST BOUTON SYNCHRO : DÉBUT ===\nuserId = 1\n"), 2);
    EXPECT_EQ(console.count("=== AVANT syncProducts ==="), 1);
    EXPECT_TRUE(console.contains("=== PRODUITS RELUS DEPUIS SQLITE : "));
    EXPECT_EQ(till.lastBar().text, "Produits et stocks actualisés ✔");
    EXPECT_EQ(till.lastBar().background, theme::success);
    EXPECT_GT(till.state->allProducts().size(), 50u) << "the till sells from the new catalogue";
    EXPECT_FALSE(till.state->isSyncing());
}

TEST(TillSyncTest, FullSynchronisationSaysHowItWent)
{
    struct Case {
        const char* name;
        std::function<void(SyncingTill&)> arrange;
        QString message;
        QColor colour;
    };
    const std::vector<Case> cases = {
        {"no network", [](SyncingTill& t) { t.platform.connectivity().set(Connectivity::None); }, "Pas de connexion ❌", theme::danger},
        {"no merchant", [](SyncingTill& t) {
             t.platform.preferences().remove("user_id");
             t.open();
         }, "Utilisateur non identifié ❌", theme::danger},
        {"catalogue refused", [](SyncingTill& t) { t.server.addFault({{"kind", "status"}, {"endpoint", "get_products_plivane.php"}, {"count", 1}}); },
         "Erreur synchronisation produits : Erreur serveur : HTTP 500", theme::danger},
        {"sales refused", [](SyncingTill& t) {
             t.platform.connectivity().set(Connectivity::None);
             t.sell(1);
             t.platform.connectivity().setQuietly(Connectivity::Online);
             t.server.addFault({{"kind", "refusal"}, {"endpoint", "sync_sales.php"}, {"count", 3}});
         }, "Stock actualisé ; autres synchronisations à vérifier.", theme::warning},
        {"everything went", [](SyncingTill& t) {
             t.platform.connectivity().set(Connectivity::None);
             t.sell(3);
             t.platform.connectivity().setQuietly(Connectivity::Online);
         }, "Produits et stocks actualisés ✔", theme::success},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyncingTill till;
        c.arrange(till);
        awaitTask(till.state->fullSynchronisation());
        EXPECT_EQ(till.lastBar().text, c.message);
        EXPECT_EQ(till.lastBar().background, c.colour);
        EXPECT_FALSE(till.state->isSyncing());
    }
}

TEST(TillSyncTest, ThePullWaitsForTheRunInProgressThenRunsItself)
{
    SyncingTill till;
    till.platform.connectivity().set(Connectivity::None);
    till.sell(3);
    till.server.addFault({{"kind", "slow"}, {"seconds", 0.5}, {"endpoint", "sync_sales.php"}, {"count", 1}});
    till.platform.connectivity().set(Connectivity::Online); // the watch's run
    ASSERT_TRUE(till.state->isSyncing());

    awaitTask(till.state->quickSynchronisation());

    // The pull's catalogue request came after the watch's upload had its answer.
    const json journal = till.server.admin("GET", "/__admin/requests")["requests"];
    std::vector<std::string> paths;
    for (const json& request : journal)
        paths.push_back(request["path"].get<std::string>());
    const auto upload = std::find(paths.begin(), paths.end(), "/api/sync_sales.php");
    const auto catalogue = std::find(paths.begin(), paths.end(), "/api/get_products_plivane.php");
    ASSERT_NE(upload, paths.end());
    ASSERT_NE(catalogue, paths.end());
    EXPECT_LT(upload, catalogue);
    EXPECT_EQ(till.lastBar().text, "Produits, stock et ventes synchronisés ✔");
    EXPECT_EQ(till.storedAtBackOffice(), 3u);
    EXPECT_FALSE(till.state->isSyncing());

    till.platform.connectivity().set(Connectivity::None);
    awaitTask(till.state->quickSynchronisation());
    EXPECT_EQ(till.lastBar().text, "Pas de connexion ❌");
}

TEST(TillSyncTest, AVatChangeFlaggedLocallyIsSentByTheNextRun)
{
    SyncingTill till;
    till.platform.preferences().setBool("tva_enabled", false);
    till.platform.preferences().setDouble("tva_rate", 0.0);
    till.platform.preferences().setBool("settings_pending_sync", true);
    till.platform.connectivity().set(Connectivity::Online);
    till.waitUntilIdle();
    const json sent = till.server.requests("update_settings.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body_json"]["tva_enabled"], 0);
    EXPECT_EQ(till.platform.preferences().getBool("settings_pending_sync"), false);
}

// A VAT change saved while the back office could not be reached is newer than what the catalogue
// brings: the download that runs before the upload keeps it, and the upload delivers it.
TEST(TillSyncTest, AVatChangeSavedOfflineOutlivesTheDownloadBeforeItsUpload)
{
    SyncingTill till;
    till.platform.preferences().setBool("tva_enabled", true);
    till.platform.preferences().setDouble("tva_rate", 18.5);
    till.platform.preferences().setBool("settings_pending_sync", true);
    awaitTask(till.state->fullSynchronisation());

    EXPECT_EQ(till.platform.preferences().getDouble("tva_rate"), 18.5);
    EXPECT_EQ(till.platform.preferences().getBool("tva_enabled"), true);
    const json sent = till.server.requests("update_settings.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body_json"]["tva_rate"], 18.5);
    EXPECT_EQ(till.platform.preferences().getBool("settings_pending_sync"), false);
}

// The back office switched off, then on again: the sales recorded meanwhile reach it without anybody
// tapping anything, the chip saying meanwhile that it cannot be reached.
TEST(TillSyncTest, SalesReachTheBackOfficeOnTheirOwnOnceItIsBack)
{
    SyncingTill till;
    till.state->setUploadRetryWaits({std::chrono::milliseconds(20), std::chrono::milliseconds(80)});
    till.server.addFault({{"kind", "drop"}}); // every request closed without an answer
    till.sell(3);
    EXPECT_TRUE(till.state->isUploadRetryPlanned()) << "a recorded sale plans an upload";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !till.state->isBackOfficeReachable(); }, 20000));
    EXPECT_TRUE(till.state->isOnline());
    EXPECT_EQ(till.state->unsyncedCount(), 3);
    // Failed runs keep planning the next one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.state->isUploadRetryPlanned() && !till.state->isSyncing(); }, 20000));

    till.server.admin("DELETE", "/__admin/faults");
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.state->unsyncedCount() == 0; }, 20000));
    till.waitUntilIdle();
    EXPECT_TRUE(till.state->isBackOfficeReachable());
    EXPECT_EQ(till.storedAtBackOffice(), 3u);
    EXPECT_FALSE(till.state->isUploadRetryPlanned()) << "nothing left to send, nothing planned";
}

// An upload planned for later goes at once when another request finds the back office answering again.
TEST(TillSyncTest, APlannedUploadGoesAsSoonAsTheBackOfficeAnswersAgain)
{
    SyncingTill till;
    till.state->setUploadRetryWaits({std::chrono::hours(1), std::chrono::hours(1)});
    till.server.addFault({{"kind", "drop"}});
    till.sell(2);
    awaitTask(till.state->uploadWhileOnline()); // fails: nobody answers
    ASSERT_FALSE(till.state->isBackOfficeReachable());
    ASSERT_TRUE(till.state->isUploadRetryPlanned());
    ASSERT_EQ(till.state->unsyncedCount(), 2);

    till.server.admin("DELETE", "/__admin/faults");
    awaitTask(CaissierService::syncCaissiers(TillFixture::kUserId)); // any request that gets its answer
    ASSERT_TRUE(QTest::qWaitFor([&] { return till.state->unsyncedCount() == 0; }, 20000));
    EXPECT_EQ(till.storedAtBackOffice(), 2u);
}
