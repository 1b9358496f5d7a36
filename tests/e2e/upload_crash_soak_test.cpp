// Crash soak: a till process records sales, rewrites a table order and uploads its sales to the demo
// back office while this test kills it (SIGKILL) at 100 random moments and starts it again. After every
// kill: no sale it reported recorded is missing, no sale lacks its lines, the database passes its
// integrity check and the preferences file is whole. At the end one more run uploads what is pending and
// the back office holds exactly the sales of the till's database.

#include "database/db_helper.h"
#include "platform/session.h"
#include "services/table_draft_service.h"
#include "support/backoffice_server.h"
#include "support/test_platform.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <random>
#include <set>

using nlohmann::json;

namespace {

const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

constexpr int kKills = 100;

struct ChildOutput {
    std::map<QString, int> recorded; // sale id → lines
    bool killedDuringUpload = false;
    QString failure;
};

ChildOutput readOutput(const QByteArray& output)
{
    ChildOutput result;
    bool uploading = false;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QStringLiteral("RECORDED "))) {
            const QStringList parts = line.split(QLatin1Char(' '));
            result.recorded[parts.value(1)] = parts.value(2).toInt();
        } else if (line == QStringLiteral("UPLOAD begin")) {
            uploading = true;
        } else if (line == QStringLiteral("UPLOAD end")) {
            uploading = false;
        } else if (line.startsWith(QStringLiteral("FAILED "))) {
            result.failure = line;
        }
    }
    result.killedDuringUpload = uploading;
    return result;
}

// The preferences file parses, and so does the table order kept in it.
void expectPreferencesWhole(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return; // killed before its first write
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const json preferences = json::parse(file.readAll().toStdString(), nullptr, false);
    ASSERT_TRUE(preferences.is_object()) << "the preferences file is not whole";
    const std::string key = table_keys::drafts(1).toStdString();
    if (preferences.contains(key)) {
        const json& stored = preferences[key];
        ASSERT_TRUE(stored.is_string());
        const std::string text = stored.get<std::string>();
        EXPECT_TRUE(json::parse(text, nullptr, false).is_array());
    }
}

} // namespace

TEST(UploadCrashSoak, KilledAtAHundredRandomMomentsTheTillLosesAndHalfWritesNothing)
{
    BackofficeServer& server = BackofficeEnvironment::server();
    server.reset();
    TestPlatform platform;
    platform.preferences().setInt(session::kUserIdKey, 1);
    session::storeApiToken(server.signInDemo());
    const QString child = QStringLiteral(UPLOAD_CRASH_CHILD);

    const unsigned seed = std::random_device{}();
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lifetime(20, 400);

    std::map<QString, int> recorded;
    int killedDuringUpload = 0;
    for (int run = 0; run < kKills; ++run) {
        QProcess process;
        process.start(child, {platform.root(), server.siteRoot(), QString::number(run)});
        ASSERT_TRUE(process.waitForStarted());
        // Waiting for an end that should not come is the random moment of the kill.
        ASSERT_FALSE(process.waitForFinished(lifetime(random))) << "run " << run << " ended on its own: "
                                                                 << process.readAllStandardOutput().toStdString();
        process.kill();
        ASSERT_TRUE(process.waitForFinished(10000));
        const ChildOutput output = readOutput(process.readAllStandardOutput());
        ASSERT_TRUE(output.failure.isEmpty()) << output.failure.toStdString();
        recorded.insert(output.recorded.begin(), output.recorded.end());
        killedDuringUpload += output.killedDuringUpload ? 1 : 0;

        expectPreferencesWhole(platform.preferencesPath());
        DBHelper& store = DBHelper::instance();
        store.initForUser(1);
        SqliteDatabase& db = store.database();
        EXPECT_EQ(db.queryValue("PRAGMA integrity_check").text(), "ok");
        EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM ventes v WHERE NOT EXISTS "
                                "(SELECT 1 FROM vente_items i WHERE i.vente_id = v.id)").integer(), 0)
            << "a sale without its lines after run " << run;
        for (const auto& [id, lines] : output.recorded) {
            EXPECT_EQ(db.queryValue("SELECT COUNT(*) FROM vente_items WHERE vente_id = ?", {id}).integer(), lines)
                << id.toStdString() << " after run " << run;
        }
        store.closeDB();
    }
    RecordProperty("recorded_sales", static_cast<int>(recorded.size()));
    RecordProperty("killed_during_upload", killedDuringUpload);
    std::cout << recorded.size() << " sales reported recorded, " << killedDuringUpload
              << " of " << kKills << " kills during an upload (seed " << seed << ")\n";
    EXPECT_GT(recorded.size(), 50u);
    EXPECT_GT(killedDuringUpload, 0);

    QProcess drain;
    drain.start(child, {platform.root(), server.siteRoot(), QStringLiteral("drain"), QStringLiteral("--drain")});
    ASSERT_TRUE(drain.waitForFinished(120000));
    ASSERT_EQ(drain.exitCode(), 0) << drain.readAllStandardOutput().toStdString();

    DBHelper::instance().initForUser(1);
    SqliteDatabase& db = DBHelper::instance().database();
    std::set<std::string> local;
    for (const SqlRow& row : db.query("SELECT id FROM ventes"))
        local.insert(row["id"].text()->toStdString());
    for (const auto& entry : recorded)
        EXPECT_TRUE(local.contains(entry.first.toStdString())) << "recorded sale lost: " << entry.first.toStdString();
    EXPECT_EQ(DBHelper::instance().getUnsyncedCount(), 0);

    std::multiset<std::string> atBackOffice;
    const json answer = server.admin("GET", "/__admin/sales?user_id=1");
    for (const json& sale : answer["sales"])
        atBackOffice.insert(sale["id_local"].get<std::string>());
    EXPECT_EQ(atBackOffice, std::multiset<std::string>(local.begin(), local.end()));
}
