// Fault soak: 200 sales paid at the till (its own state, the fake printer) and uploaded to the demo back
// office by the till's own runs while the back office answers 500s, HTML, Latin-1, answers past the time
// limit, refusals and dropped connections, some of them after storing the batch, and while the network
// goes away and comes back in the middle. At the end every sale is at the back office exactly once, none
// is pending, and the till's database is intact.

#include "app/pos/till_fixture.h"
#include "platform/session.h"
#include "services/sync_gate.h"
#include "support/backoffice_server.h"

#include <QTest>

#include <gtest/gtest.h>

#include <set>

using nlohmann::json;

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

constexpr int kSales = 200;

QCoro::Task<void> shortPause(std::chrono::milliseconds) { co_await UploadService::pauseFor(std::chrono::milliseconds(20)); }

// A round of faults on the sales upload, each for a few requests.
std::vector<json> faultsOfRound(int round)
{
    const std::vector<std::vector<json>> rounds = {
        {{{"kind", "status"}, {"count", 2}}, {{"kind", "html"}, {"count", 1}}},
        {{{"kind", "latin1_charset"}, {"count", 2}}, {{"kind", "slow"}, {"seconds", 0.8}, {"count", 2}}},
        {{{"kind", "drop"}, {"count", 2}}, {{"kind", "status"}, {"after_processing", true}, {"count", 2}}},
        {{{"kind", "latin1_no_charset"}, {"count", 1}}, {{"kind", "refusal"}, {"count", 2}}},
        {{{"kind", "slow"}, {"seconds", 0.8}, {"after_processing", true}, {"count", 1}}, {{"kind", "not_json"}, {"count", 1}},
         {{"kind", "drop"}, {"after_processing", true}, {"count", 2}}},
    };
    std::vector<json> faults = rounds[static_cast<size_t>(round) % rounds.size()];
    for (json& fault : faults)
        fault["endpoint"] = "sync_sales.php";
    return faults;
}

} // namespace

TEST(UploadFaultSoak, TwoHundredSalesReachTheBackOfficeExactlyOnceWhateverTheNetworkDoes)
{
    BackofficeServer& server = BackofficeEnvironment::server();
    server.reset();
    TillFixture till;
    till.platform.setSiteRoot(server.siteRoot());
    session::storeApiToken(server.signInDemo());
    till.platform.preferences().setString("usb_printer_name", "POS-58");
    BackOfficeLimits limits;
    limits.salesUpload = std::chrono::milliseconds(400);
    platform::backOffice().setLimits(limits);
    DBHelper::instance().insertProducts({tillProduct(1, "Primus", "Bières", 1500), tillProduct(2, "Pain", {}, 700)});
    POSHomePageState& state = till.open();
    state.setUploadPause(&shortPause);
    FakeConnectivity& network = till.platform.connectivity();

    std::set<std::string> recorded;
    for (int sale = 1; sale <= kSales; ++sale) {
        state.addToCart(state.allProducts()[static_cast<size_t>(sale) % 2]);
        state.setReceivedText("10000");
        awaitTask(state.printSale());
        ASSERT_TRUE(state.cart().isEmpty()) << "sale " << sale << " was not recorded";

        if (sale % 25 == 0) {
            for (const json& fault : faultsOfRound(sale / 25))
                server.addFault(fault);
            const qint64 pendingBefore = state.unsyncedCount();
            network.set(Connectivity::Online); // the watch starts a run
            // The network goes away once the run has had its first answer, and comes back: one more
            // run follows the one in progress.
            QTest::qWaitFor([&] { return state.unsyncedCount() < pendingBefore || !SyncGate::instance().busy(); }, 10000);
            network.set(Connectivity::None);
            network.set(Connectivity::Online);
        }
    }
    for (const SqlRow& row : DBHelper::instance().database().query("SELECT id FROM ventes"))
        recorded.insert(row["id"].text()->toStdString());
    ASSERT_EQ(recorded.size(), static_cast<size_t>(kSales));

    // The faults wear off; the till's own runs finish the job.
    for (int round = 0; round < 30 && DBHelper::instance().getUnsyncedCount() > 0; ++round) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SyncGate::instance().busy(); }, 60000));
        network.set(Connectivity::Online);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SyncGate::instance().busy(); }, 60000));
    }
    awaitTask(state.fullSynchronisation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SyncGate::instance().busy(); }, 60000));

    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 0);
    EXPECT_EQ(state.unsyncedCount(), 0);
    EXPECT_EQ(DBHelper::instance().database().queryValue("PRAGMA integrity_check").text(), "ok");

    std::multiset<std::string> atBackOffice;
    const json stored = server.admin("GET", "/__admin/sales?user_id=1");
    for (const json& sale : stored["sales"])
        atBackOffice.insert(sale["id_local"].get<std::string>());
    EXPECT_EQ(atBackOffice, std::multiset<std::string>(recorded.begin(), recorded.end()));

    // The back office was sent some sales more than once: the ids made that harmless.
    std::map<std::string, int> sent;
    const json requests = server.requests("sync_sales.php");
    for (const json& request : requests)
        if (request["body_json"].is_object())
            for (const json& entry : request["body_json"]["data"])
                ++sent[entry["vente"]["id"].get<std::string>()];
    int sentAgain = 0;
    for (const auto& entry : sent)
        sentAgain += entry.second > 1 ? 1 : 0;
    std::cout << requests.size() << " upload requests received, " << sentAgain << " sales sent more than once\n";
    RecordProperty("upload_requests", static_cast<int>(requests.size()));
    RecordProperty("sales_sent_more_than_once", sentAgain);
    EXPECT_GT(sentAgain, 0) << "the faults after processing must have made the till send some sales again";
    platform::backOffice().setLimits(BackOfficeLimits{});
}
