// The uploads of pending sales, closed activities and VAT settings against the demo back office:
// batches, attempts and pauses (on a fake clock), what is sent, what is flagged, and what stops them.

#include "app/database/ledger_fixture.h"
#include "database/db_helper.h"
#include "platform/session.h"
#include "services/upload_service.h"
#include "support/await_task.h"
#include "support/backoffice_server.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using nlohmann::json;

namespace {

// Registers the shared back-office environment once for the whole test binary. The pointer exists
// only so the registration runs during static initialisation. Every test then reaches the same
// server through BackofficeEnvironment::server().
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

// The merchant whose sales and activities every test records. The request bodies checked below
// expect user_id 1 for this merchant, and the admin queries ask for user_id=1.
constexpr qint64 kMerchant = BackofficeServer::demoUserId;

// A pause that returns at once, noting how long it was asked to wait and moving the fake clock on.
QCoro::Task<void> notePause(std::vector<qint64>* pauses, FakeClock* clock, std::chrono::milliseconds duration)
{
    // Each requested pause is kept in milliseconds so a test can compare the whole list. For
    // example, three failed sales attempts leave {2000, 2000, 2000}.
    pauses->push_back(duration.count());
    // Moving the fake clock by the same amount means total waiting shows up as clock time, with no
    // real sleep. Three 2000 ms pauses move it by 6000 ms.
    clock->advance(duration.count());
    co_return;
}

// Per-test fixture holding a fresh server state, a test platform that points at it, a signed-in
// demo session, the merchant's database, and the counters the upload hooks fill in.
struct Uploads {
    Uploads()
    {
        // The order matters. First the server is cleared of earlier tests' sales, faults and
        // request log. Then the site root is set, so the sign-in and later uploads go to this
        // server. Then the token and user id are stored, and finally the store is opened for that
        // user.
        server.reset();
        platform.setSiteRoot(server.siteRoot());
        // Upload requests carry this token. Tests that remove the token, or store an empty one,
        // start from this signed-in state.
        session::storeApiToken(server.signInDemo());
        platform.preferences().setInt(session::kUserIdKey, kMerchant);
        DBHelper::instance().initForUser(kMerchant);
    }

    // The id ends in n, written in decimal and padded with zeros to twelve characters. For
    // example, n=7 ends in 000000000007. Different n always give different ids of the same length.
    static QString saleId(int n) { return QStringLiteral("5a1e0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); }

    // Sales numbered from `first`, each with `lines` lines.
    void recordSales(int first, int count, int lines = 2)
    {
        // For first=1 and count=25 this inserts sales 1 to 25. Each sale has the given number of
        // lines, and every line is priced 500.0.
        for (int n = first; n < first + count; ++n) {
            SqlRows items;
            for (int l = 1; l <= lines; ++l)
                items.push_back(lineRow(saleId(n), l, l, 500.0, kMerchant));
            // The sale and its lines go into the store in one call.
            DBHelper::instance().insertVenteWithItems(saleRow({.id = saleId(n), .userId = kMerchant}), items);
        }
    }

    // The pause hook never waits for real. The two callbacks count accepted batches and refreshes
    // of the pending count. The callbacks capture this, so the fixture must outlive any upload
    // that uses the hooks.
    UploadHooks hooks()
    {
        UploadHooks hooks;
        // Captures pointers to the fixture's vector and the platform's clock, so pauses taken
        // during the upload show up in u.pauses and in clock time.
        hooks.pause = [pauses = &pauses, clock = &platform.clock()](std::chrono::milliseconds duration) {
            return notePause(pauses, clock, duration);
        };
        hooks.batchAccepted = [this] { ++acceptedBatches; };
        hooks.pendingChanged = [this] { ++pendingRefreshes; };
        return hooks;
    }

    // Runs the upload that `start` begins with the console captured (a task runs from its creation on,
    // so it is created inside the capture).
    template <typename Start>
    auto capturingConsole(Start start)
    {
        ::testing::internal::CaptureStdout();
        // The guard reads the captured output in its destructor. That runs after awaitTask
        // returns, or while an exception unwinds. So the capture is always ended, and console
        // always holds the full output of this run.
        struct Release {
            QString* console;
            ~Release() { *console = QString::fromStdString(::testing::internal::GetCapturedStdout()); }
        } release{&console};
        // start() is called only here, inside the capture. The task starts running as soon as it
        // is created, so creating it earlier would lose its first console lines.
        return awaitTask(start());
    }

    // The store's count of unsynced rows. The sales tests compare it with the number of sales they
    // recorded.
    qint64 pending() { return DBHelper::instance().getUnsyncedCount(); }
    // One entry per sync_sales.php request the server saw, in order, giving the size of that
    // request's data array. A retried batch appears again, so {10, 10, 10, 10} means batch one,
    // then batch two three times.
    std::vector<size_t> salesBatchSizes()
    {
        std::vector<size_t> sizes;
        for (const json& request : server.requests("sync_sales.php"))
            sizes.push_back(request["body_json"]["data"].size());
        return sizes;
    }
    // Asks the server's admin endpoint which sales it stored for user 1, and collects their local
    // ids. Because the result is a set, a sale the server received twice is counted once.
    std::set<std::string> idsAtBackOffice()
    {
        std::set<std::string> ids;
        const json answer = server.admin("GET", "/__admin/sales?user_id=1");
        for (const json& sale : answer["sales"])
            ids.insert(sale["id_local"].get<std::string>());
        return ids;
    }
    // The next count requests to endpoint get this body, with the given status and a JSON content
    // type, instead of the server's own answer.
    void answerWith(const char* endpoint, const json& body, int count = 1, int status = 200)
    {
        server.addFault({{"kind", "canned"}, {"endpoint", endpoint}, {"count", count}, {"http_status", status},
                         {"content_type", "application/json; charset=utf-8"}, {"body", body.dump()}});
    }

    // One server, shared by the whole binary. Each fixture resets it instead of starting a new
    // one.
    BackofficeServer& server = BackofficeEnvironment::server();
    TestPlatform platform;
    // Durations passed to hooks.pause, in milliseconds, in call order.
    std::vector<qint64> pauses;
    // Bumped by the batchAccepted hook.
    int acceptedBatches = 0;
    // Bumped by the pendingChanged hook.
    int pendingRefreshes = 0;
    // Output of the last capturingConsole run. Each run overwrites it.
    QString console;
};

// A closed activity with one cashier's count, as the closure screen leaves it.
QString closeAnActivity(const QString& id)
{
    // Builds an activity with one sale of one line priced 1000.0 and one cashier count of 1000.0,
    // then closes it. The id is returned so callers can read its synced flag.
    DBHelper& store = DBHelper::instance();
    store.createActivity(kMerchant, id);
    store.insertVenteWithItems(saleRow({.id = id + "-sale", .activityId = id, .userId = kMerchant}),
                               {lineRow(id + "-sale", 1, 1, 1000.0, kMerchant)});
    store.recordCashierActivityCount(id, 1, QStringLiteral("Awa"), id + "-count", std::nullopt, 1000.0, kMerchant);
    store.closeActivity(id);
    return id;
}

qint64 activitySynced(const QString& id)
{
    // Reads the synced column straight from the store. A missing row, or a value that is not an
    // integer, gives -1, so it cannot be mistaken for 0 or 1.
    return DBHelper::instance()
        .database()
        .queryValue(QStringLiteral("SELECT synced FROM activites WHERE id = ?"), {id})
        .integer()
        .value_or(-1);
}

} // namespace

TEST(SalesUploadTest, TwentyFiveSalesGoAsTenTenFiveAndAFailedBatchStopsTheRun)
{
    Uploads u;
    // At 10 sales per batch, 25 sales make three batches of 10, 10 and 5.
    u.recordSales(1, 25);
    // The second batch fails three times: the first request gets the real answer (a rule that delays
    // it by nothing), the next three a 500. Rules set before the run, as the second batch leaves
    // before the first one's flags are written.
    u.server.addFault({{"kind", "slow"}, {"seconds", 0.0}, {"endpoint", "sync_sales.php"}, {"count", 1}});
    // The count of 3 covers exactly the three attempts at batch two. It fails every time, and the
    // run gives up before batch three.
    u.server.addFault({{"kind", "status"}, {"endpoint", "sync_sales.php"}, {"count", 3}});
    // Only the pauses move the fake clock, so the time elapsed from here is the sum of the pauses.
    const QDateTime start = u.platform.clock().now();

    // The run reports failure because one batch could not be sent.
    EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));

    EXPECT_EQ(u.salesBatchSizes(), (std::vector<size_t>{10, 10, 10, 10})) << "batch 1, then batch 2 three times; never batch 3";
    EXPECT_EQ(u.pauses, (std::vector<qint64>{2000, 2000, 2000})) << "a pause after every failed attempt, the third too";
    // Three pauses of 2000 ms add up to 6000 ms.
    EXPECT_EQ(start.msecsTo(u.platform.clock().now()), 6000);
    // 25 recorded minus the 10 flagged after batch one leaves 15.
    EXPECT_EQ(u.pending(), 15);
    // Only the one accepted batch refreshed the pending count.
    EXPECT_EQ(u.pendingRefreshes, 1);
    EXPECT_TRUE(u.console.contains("✅ Batch 1 OK\n"));
    // Attempts are numbered from 1 in the console.
    for (int attempt = 1; attempt <= 3; ++attempt)
        EXPECT_TRUE(u.console.contains(QStringLiteral("❌ Erreur batch (tentative %1): Erreur serveur 500\n").arg(attempt)));
    EXPECT_TRUE(u.console.contains("🛑 Sync stoppée (batch échoué)\n"));
    EXPECT_FALSE(u.console.contains("✅ Batch 2 OK"));

    // The next run sends what is left, batch by batch.
    EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));
    // The second run sends the 15 that are left, as 10 and 5. The log still holds the four
    // requests of the first run.
    EXPECT_EQ(u.salesBatchSizes(), (std::vector<size_t>{10, 10, 10, 10, 10, 5}));
    EXPECT_TRUE(u.console.contains("✅ Batch 2 OK\n"));
    EXPECT_EQ(u.pending(), 0);
    // All 25 sales are stored, none of them twice.
    EXPECT_EQ(u.idsAtBackOffice().size(), 25u);
}

TEST(SalesUploadTest, SendsRowsAsStoredAndNeverASaleWithoutLines)
{
    Uploads u;
    u.recordSales(1, 1, 2);
    // Inserted with no lines at all, so the upload must leave this sale out.
    DBHelper::instance().insertVente(saleRow({.id = Uploads::saleId(2), .userId = kMerchant})); // no lines
    u.recordSales(3, 1, 1);

    EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));

    const json requests = u.server.requests("sync_sales.php");
    // The two sales with lines fit in one batch, so there is a single request.
    ASSERT_EQ(requests.size(), 1u);
    const json& request = requests[0];
    EXPECT_EQ(request["headers"]["Content-Type"], "application/json");
    const json& data = request["body_json"]["data"];
    // The sale without lines is skipped, and the other two keep their order.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0]["vente"]["id"], Uploads::saleId(1).toStdString());
    EXPECT_EQ(data[1]["vente"]["id"], Uploads::saleId(3).toStdString());
    // Exact storage types on the wire: integers stay integers, reals keep their fraction.
    const std::string body = request["body"].get<std::string>();
    EXPECT_NE(body.find(R"("user_id":1,)"), std::string::npos);
    EXPECT_NE(body.find(R"("total":1000.0,)"), std::string::npos);
    EXPECT_NE(body.find(R"("synced":0,)"), std::string::npos);
    EXPECT_NE(body.find(R"("status":"completed")"), std::string::npos);
    EXPECT_EQ(data[0]["items"].size(), 2u);
    // Lines go out in ascending id order.
    EXPECT_LT(data[0]["items"][0]["id"].get<qint64>(), data[0]["items"][1]["id"].get<qint64>());
    // Dumping the parsed value keeps the fraction of the line price, giving 500.0.
    EXPECT_EQ(data[0]["items"][1]["prix"].dump(), "500.0");
    EXPECT_TRUE(u.console.contains("📤 SYNC ENVOI:\n{\"data\":[{\"vente\":{\"id\":"));
    EXPECT_TRUE(u.console.contains("📥 RESPONSE:\n{\"status\":\"success\""));

    // Three sales were recorded and two were sent and flagged, which leaves one.
    EXPECT_EQ(u.pending(), 1) << "the sale without lines stays pending";
    EXPECT_EQ(u.idsAtBackOffice(), (std::set<std::string>{Uploads::saleId(1).toStdString(), Uploads::saleId(3).toStdString()}));
    // A second run still succeeds. The sale without lines stays pending but causes no request.
    EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));
    EXPECT_EQ(u.server.requests("sync_sales.php").size(), 1u) << "nothing left to send";
}

TEST(SalesUploadTest, EveryFailedAttemptCountsAndAnAnswerOutOfTimeIsSentAgainHarmlessly)
{
    struct Case {
        const char* name;
        json fault;
        const char* consoleLine;
    };
    // Each fault covers only the first attempt, and the retry gets the real answer. So every case
    // costs exactly one pause and ends with all three sales flagged. The nested case wraps data in
    // 100 levels of arrays, and its success status is still treated as invalid.
    const std::vector<Case> cases = {
        {"refusal", {{"kind", "refusal"}}, "❌ Erreur batch (tentative 1): Réponse API invalide\n"},
        {"HTML page", {{"kind", "html"}}, "❌ Erreur batch (tentative 1): Réponse API invalide\n"},
        {"success nested too deep",
         {{"kind", "canned"}, {"http_status", 200}, {"content_type", "application/json; charset=utf-8"},
          {"body", R"({"status":"success","data":)" + std::string(100, '[') + std::string(100, ']') + "}"}},
         "❌ Erreur batch (tentative 1): Réponse API invalide\n"},
        {"server error", {{"kind", "status"}, {"http_status", 503}}, "❌ Erreur batch (tentative 1): Erreur serveur 503\n"},
        {"late answer", {{"kind", "slow"}, {"seconds", 1.0}}, "❌ Erreur batch (tentative 1): aucune réponse complète en 300 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Uploads u;
        BackOfficeLimits limits;
        // A 300 ms limit makes the 1.0 s delay of the late-answer case run out of time.
        limits.salesUpload = std::chrono::milliseconds(300);
        // The limits live in a platform object that outlives the fixture, so they are put back to
        // the defaults at the end of each case.
        platform::backOffice().setLimits(limits);
        u.recordSales(1, 3);
        // A copy of the case's fault, with the endpoint added and the count pinned to one request.
        json fault = c.fault;
        fault["endpoint"] = "sync_sales.php";
        fault["count"] = 1;
        u.server.addFault(fault);

        EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));

        EXPECT_TRUE(u.console.contains(c.consoleLine)) << u.console.toStdString();
        // One 2000 ms pause falls between the failed attempt and the retry.
        EXPECT_EQ(u.pauses, (std::vector<qint64>{2000}));
        EXPECT_EQ(u.pending(), 0);
        // In the late-answer case the server stored the batch on the first attempt. The retry's
        // copy added no duplicates.
        EXPECT_EQ(u.idsAtBackOffice().size(), 3u) << "the late batch reached the back office twice, stored once";
        // Restored so that later cases and tests run with the default limits.
        platform::backOffice().setLimits(BackOfficeLimits{});
    }
}

TEST(SalesUploadTest, TokensDecideWhatIsSent)
{
    {
        Uploads u;
        // With the token key removed, the sales upload stops before any request, and its only
        // output is this one line.
        u.platform.preferences().remove(session::kApiTokenKey);
        u.recordSales(1, 1);
        EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));
        EXPECT_EQ(u.console, "❌ Token manquant\n");
        // The activity upload refuses to run without a token as well.
        EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingActivities(u.hooks()); }));
        EXPECT_TRUE(u.server.requests("sync_").empty());
    }
    {
        // An empty token stops the activities but not the sales, which go and are refused.
        Uploads u;
        // Stores an empty string as the token, whereas the block above removes the key.
        session::storeApiToken(QString());
        u.recordSales(1, 1);
        closeAnActivity(QStringLiteral("ac000000-0000-4000-8000-000000000001"));
        EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingActivities(u.hooks()); }));
        EXPECT_EQ(u.console, "❌ Synchronisation activités : token manquant\n");
        // The sales upload still sends and is refused, so it ends in failure after its retries.
        EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));
        const json sent = u.server.requests("sync_sales.php");
        // Three attempts is the batch's attempt limit, reached here because each one is refused.
        ASSERT_EQ(sent.size(), 3u) << "three refused attempts";
        // Qt's client leaves out a header whose value is empty: the request goes without a token.
        EXPECT_EQ(sent[0]["headers"].value("X-API-TOKEN", std::string("absent")), "absent");
        // The activity upload sent nothing.
        EXPECT_TRUE(u.server.requests("sync_activities.php").empty());
    }
}

TEST(SalesUploadTest, NothingIsFlaggedOnceTheSessionChangedDuringTheRequest)
{
    Uploads u;
    u.recordSales(1, 12);
    // The first answer is held for 0.6 s of real time, so the 150 ms timer clears the session
    // while that batch is on its way.
    u.server.addFault({{"kind", "slow"}, {"seconds", 0.6}, {"endpoint", "sync_sales.php"}, {"count", 1}});
    // The merchant signs out while the batch is on its way (the database file stays open here, as a
    // sign-in of another merchant would leave one open).
    QTimer::singleShot(150, [&] { u.platform.preferences().clear(); });

    // The run reports failure because the session changed under it.
    EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));

    EXPECT_EQ(u.pending(), 12) << "the back office has the first batch, but it is not flagged in a session that is gone";
    EXPECT_TRUE(u.console.contains("🛑 Synchronisation des ventes interrompue : la session a changé pendant l'envoi.\n"));
    // The batchAccepted hook never ran.
    EXPECT_EQ(u.acceptedBatches, 0);
    EXPECT_EQ(u.salesBatchSizes(), (std::vector<size_t>{10})) << "the second batch does not leave in a session that is gone";
}

// Signs the merchant out on the first event Qt delivers to the reply of the n-th sales request: while
// that request is being handed to the network, once the previous batch was accepted and before its
// flags are written.
class SignOutAsSalesRequestLeaves : public QObject {
public:
    // Installed as an application-wide event filter, so it also sees replies created after
    // construction. The destructor removes it, so it must not outlive the application object.
    SignOutAsSalesRequestLeaves(int request, std::function<void()> signOut) : request_(request), signOut_(std::move(signOut))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SignOutAsSalesRequestLeaves() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Looks only at replies to sync_sales.php. The property marks replies already counted, so a
    // reply's many events count it once. The request_-th distinct reply triggers signOut_. It
    // always returns false, so every event is still delivered.
    bool eventFilter(QObject* watched, QEvent* /*event*/) override
    {
        auto* reply = qobject_cast<QNetworkReply*>(watched);
        if (!reply || !reply->url().path().endsWith(QStringLiteral("sync_sales.php")) || reply->property(kSeen).isValid())
            return false;
        reply->setProperty(kSeen, true);
        // The numbering starts at 1. With request_ = 2, the sign-out runs on the first event of
        // the second sales reply.
        if (++seen_ == request_)
            signOut_();
        return false;
    }

private:
    // Name of the dynamic property that marks a counted reply.
    static constexpr const char* kSeen = "seenBySignOut";
    int request_;
    // Distinct sales replies seen so far.
    int seen_ = 0;
    std::function<void()> signOut_;
};

TEST(SalesUploadTest, NothingIsFlaggedOnceTheSessionChangedWhileTheNextBatchLeaves)
{
    Uploads u;
    u.recordSales(1, 12);
    // 12 sales make two batches of 10 and 2, so request 2 is the second batch.
    SignOutAsSalesRequestLeaves signOut(2, [&] { u.platform.preferences().clear(); });

    EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));

    EXPECT_EQ(u.pending(), 12) << "the first batch was accepted, but it is not flagged in a session that is gone";
    // No batch is reported OK, because the first batch's flags were never written.
    EXPECT_FALSE(u.console.contains("✅ Batch")) << u.console.toStdString();
    EXPECT_TRUE(u.console.contains("🛑 Synchronisation des ventes interrompue : la session a changé pendant l'envoi.\n"));
    EXPECT_EQ(u.acceptedBatches, 0);
    // The back office has the first batch (the second may have arrived too): the till sends them again.
    const std::set<std::string> atBackOffice = u.idsAtBackOffice();
    // Only sales 1 to 10, the first batch, are checked. The second batch's two sales may or may
    // not have reached the server.
    for (int n = 1; n <= 10; ++n)
        EXPECT_TRUE(atBackOffice.contains(Uploads::saleId(n).toStdString())) << n;
}

TEST(SalesUploadTest, ASignOutWhileTheFirstBatchLeavesReadsNothingMoreFromTheMerchantsFile)
{
    // The next batch is read while the first one travels: after a sign-out, which closes the merchant's
    // file, the upload stops without opening it again to read a batch it will not send.
    Uploads u;
    u.recordSales(1, 12);
    // The sign-out runs as the very first sales request leaves, and it closes the merchant's store
    // the way a real sign-out does.
    SignOutAsSalesRequestLeaves signOut(1, [&] {
        u.platform.preferences().clear();
        DBHelper::instance().closeDB();
    });

    EXPECT_FALSE(u.capturingConsole([&] { return UploadService::syncPendingSales(u.hooks()); }));
    // Checked before pending() below, which reads through the store.
    EXPECT_FALSE(DBHelper::instance().isOpen()) << "the signed-out merchant's file was opened again";
    EXPECT_TRUE(u.console.contains("🛑 Synchronisation des ventes interrompue : la session a changé pendant l'envoi.\n"))
        << u.console.toStdString();
    EXPECT_EQ(u.acceptedBatches, 0);
    EXPECT_EQ(u.pending(), 12) << "nothing flagged";
}

TEST(SalesUploadTest, FlagsThatCannotBeWrittenSendTheBatchAgainAndOnlyAcceptedSalesAreFlagged)
{
    Uploads u;
    u.recordSales(1, 15);
    // The store refuses the flags until the pause after the failed attempt.
    DBHelper::instance().database().execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_flags BEFORE UPDATE OF synced ON ventes BEGIN SELECT RAISE(ABORT, 'disque plein'); END"));
    UploadHooks hooks = u.hooks();
    // Wraps the fixture's pause so the first pause drops the trigger before being recorded. Only
    // one pause happens here, so the drop runs once.
    hooks.pause = [notePause = hooks.pause](std::chrono::milliseconds duration) {
        DBHelper::instance().database().execute(QStringLiteral("DROP TRIGGER temp.refuse_flags"));
        return notePause(duration);
    };

    // The upload succeeds, because the retry after that pause can write its flags.
    EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingSales(hooks); }));

    // The second batch was already on its way when the first one's flags failed: both went again.
    EXPECT_EQ(u.salesBatchSizes(), (std::vector<size_t>{10, 5, 10, 5}));
    // The store's error text is reported as the attempt's error.
    EXPECT_TRUE(u.console.contains("❌ Erreur batch (tentative 1): SQLite step : disque plein")) << u.console.toStdString();
    EXPECT_EQ(u.pauses, (std::vector<qint64>{2000}));
    // Counts only batches whose flags were written: the 10 and the 5 of the retry.
    EXPECT_EQ(u.acceptedBatches, 2);
    EXPECT_EQ(u.pending(), 0);
    // The server received 25 sales and stored 15, once each.
    EXPECT_EQ(u.idsAtBackOffice().size(), 15u);
}

TEST(ActivityUploadTest, ConfirmedActivitiesAreFlaggedOthersStayPending)
{
    struct Case {
        const char* name;
        std::optional<json> cannedAnswer; // none: the back office's own answer
        // How many requests the canned answer covers. It is 0 when there is none.
        int cannedCount;
        bool expectResult;
        // Expected value of the activity's synced column.
        qint64 expectSynced;
        std::vector<qint64> expectPauses;
        std::vector<const char*> consoleLines;
    };
    // The activity upload pauses only between attempts, so three refusals give two pauses. The
    // sales upload also pauses after its last attempt. A success answer that lacks the activity's
    // id, or has no id list, leaves the activity unflagged and fails the run.
    const std::vector<Case> cases = {
        {"accepted", std::nullopt, 0, true, 1, {}, {"✅ Batch activités 1 synchronisé\n"}},
        {"success without its id", json{{"status", "success"}, {"activity_ids", {"another-id"}}}, 1, false, 0, {}, {"✅ Batch activités 1 synchronisé\n"}},
        {"success without a list", json{{"status", "success"}}, 1, false, 0, {}, {}},
        {"refused three times", json{{"status", "error"}, {"message", "Compte suspendu"}}, 3, false, 0, {2000, 2000},
         {"❌ Erreur sync activités (tentative 1) : Compte suspendu\n", "❌ Erreur sync activités (tentative 3) : Compte suspendu\n",
          "🛑 Batch activités non synchronisé ; les données restent locales.\n"}},
        {"refused once without message", json{{"status", "error"}}, 1, true, 1, {2000},
         {"❌ Erreur sync activités (tentative 1) : Réponse API invalide\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Uploads u;
        const QString id = closeAnActivity(QStringLiteral("ac000000-0000-4000-8000-000000000002"));
        // Without a canned answer, the server's own answer flags the activity.
        if (c.cannedAnswer)
            u.answerWith("sync_activities.php", *c.cannedAnswer, c.cannedCount);

        // The result must match expectResult, which is false whenever the activity stays
        // unflagged.
        EXPECT_EQ(u.capturingConsole([&] { return UploadService::syncPendingActivities(u.hooks()); }), c.expectResult);

        EXPECT_EQ(activitySynced(id), c.expectSynced);
        EXPECT_EQ(u.pauses, c.expectPauses);
        for (const char* line : c.consoleLines)
            EXPECT_TRUE(u.console.contains(QString::fromUtf8(line))) << u.console.toStdString();
        // Every case logs an answer with status 200, including the refusals, which are canned with
        // status 200.
        EXPECT_TRUE(u.console.contains("📥 Réponse sync activités (200) : {")) << u.console.toStdString();
    }
}

TEST(ActivityUploadTest, SendsTheClosedActivityWithItsCountsAndAClosedActivityAppearsAtTheBackOffice)
{
    Uploads u;
    // A closed activity with one cashier count, so the request carries one count.
    const QString id = closeAnActivity(QStringLiteral("ac000000-0000-4000-8000-000000000003"));
    EXPECT_TRUE(u.capturingConsole([&] { return UploadService::syncPendingActivities(u.hooks()); }));

    const json sent = u.server.requests("sync_activities.php");
    ASSERT_EQ(sent.size(), 1u);
    const json& element = sent[0]["body_json"]["data"][0];
    EXPECT_EQ(element["activite"]["id"], id.toStdString());
    // The activity goes out with its closed status.
    EXPECT_EQ(element["activite"]["statut"], "cloturee");
    ASSERT_EQ(element["clotures"].size(), 1u);
    EXPECT_EQ(element["clotures"][0]["caissier_nom"], "Awa");
    // Lists the activities the server stored for user 1.
    const json stored = u.server.admin("GET", "/__admin/activities?user_id=1")["activities"];
    ASSERT_EQ(stored.size(), 1u);
    // Searches the dump for the id instead of relying on a particular stored field.
    EXPECT_NE(stored.dump().find(id.toStdString()), std::string::npos);
    // Once accepted, the activity is no longer among the unsynced ones.
    EXPECT_EQ(DBHelper::instance().getUnsyncedActivities().size(), 0u);
}

TEST(SettingsUploadTest, SendsFlaggedSettingsOnceAcceptedAndKeepsTheFlagOtherwise)
{
    {
        Uploads u;
        // With the pending flag false, nothing is sent even though VAT is enabled.
        u.platform.preferences().setBool("settings_pending_sync", false);
        u.platform.preferences().setBool("tva_enabled", true);
        // Not captured, because the output is not checked here.
        awaitTask(UploadService::syncPendingSettings());
        EXPECT_TRUE(u.server.requests("update_settings.php").empty());
    }
    {
        Uploads u;
        u.platform.preferences().setBool("settings_pending_sync", true);
        u.platform.preferences().setBool("tva_enabled", true);
        u.platform.preferences().setDouble("tva_rate", 18.0);
        u.capturingConsole([&] { return UploadService::syncPendingSettings(); });
        const json sent = u.server.requests("update_settings.php");
        ASSERT_EQ(sent.size(), 1u);
        // Exact body text: the enabled flag goes as 1 or 0, and the rate keeps its fraction.
        EXPECT_EQ(sent[0]["body"], R"({"user_id":1,"tva_enabled":1,"tva_rate":18.0})");
        EXPECT_FALSE(sent[0]["headers"]["X-API-TOKEN"].get<std::string>().empty());
        // The flag is cleared only after acceptance.
        EXPECT_EQ(u.platform.preferences().getBool("settings_pending_sync"), false);
        EXPECT_EQ(u.console, "TVA sync automatique OK\n");
    }
    {
        // Refused (a rate the back office does not take, answered with status 400): the flag stays.
        Uploads u;
        u.platform.preferences().setBool("settings_pending_sync", true);
        u.platform.preferences().setDouble("tva_rate", 250.0);
        u.capturingConsole([&] { return UploadService::syncPendingSettings(); });
        // A refused settings upload makes one request, with no retry.
        EXPECT_EQ(u.server.requests("update_settings.php").size(), 1u);
        EXPECT_EQ(u.platform.preferences().getBool("settings_pending_sync"), true);
    }
    {
        // Changed again while the request was on its way: the newer values are still to send.
        Uploads u;
        u.platform.preferences().setBool("settings_pending_sync", true);
        u.platform.preferences().setDouble("tva_rate", 16.0);
        // The answer is held 0.6 s, so the rate change at 150 ms lands while the request is on its
        // way.
        u.server.addFault({{"kind", "slow"}, {"seconds", 0.6}, {"endpoint", "update_settings.php"}, {"count", 1}});
        QTimer::singleShot(150, [&] { u.platform.preferences().setDouble("tva_rate", 10.0); });
        awaitTask(UploadService::syncPendingSettings());
        // The flag stays set because the values sent are no longer the stored ones.
        EXPECT_EQ(u.platform.preferences().getBool("settings_pending_sync"), true);
        // The next run sends the newer rate, 10.0, and then clears the flag.
        awaitTask(UploadService::syncPendingSettings());
        EXPECT_EQ(u.server.requests("update_settings.php").back()["body_json"]["tva_rate"], 10.0);
        EXPECT_EQ(u.platform.preferences().getBool("settings_pending_sync"), false);
    }
}
