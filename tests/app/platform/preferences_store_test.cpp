// The preferences store: typed values that survive a restart, atomic replacement of the file, and an
// unreadable file kept aside rather than lost.

#include "platform/app_error.h"
#include "platform/preferences_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "support/qt_printers.h"

namespace {

class PreferencesStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("support/preferences.json")); }
    QStringList filesBeside() const { return QDir(dir.filePath(QStringLiteral("support"))).entryList(QDir::Files); }

    QTemporaryDir dir;
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// While it lives, the process has no free file descriptor: every open() fails with EMFILE.
class NoFreeFileDescriptors {
public:
    NoFreeFileDescriptors()
    {
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int probe = ::dup(0);
        ::close(probe);
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(probe + 64);
        setrlimit(RLIMIT_NOFILE, &lowered);
        for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
            held_.push_back(fd);
    }
    ~NoFreeFileDescriptors()
    {
        for (const int fd : held_)
            ::close(fd);
        setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> held_;
};

} // namespace

TEST_F(PreferencesStoreTest, EveryTypeSurvivesAReopenExactly)
{
    {
        PreferencesStore store(path());
        store.setInt("user_id", 42);
        store.setDouble("tva_rate", 16.0);
        store.setBool("tva_enabled", true);
        store.setString("company_name", QStringLiteral("Épicerie « Chez Awa »"));
        store.setStringList("debug_log_entries", {"a", "", "ç"});
        store.setString("empty", "");
    }
    PreferencesStore reopened(path());
    EXPECT_EQ(reopened.getInt("user_id"), 42);
    EXPECT_EQ(reopened.getDouble("tva_rate"), 16.0) << "a whole real stays a real";
    EXPECT_FALSE(reopened.getInt("tva_rate").has_value());
    EXPECT_EQ(reopened.getBool("tva_enabled"), true);
    EXPECT_EQ(reopened.getString("company_name"), QStringLiteral("Épicerie « Chez Awa »"));
    EXPECT_EQ(reopened.getStringList("debug_log_entries"), (QStringList{"a", "", "ç"}));
    EXPECT_EQ(reopened.getString("empty"), QString(""));
    EXPECT_EQ(reopened.keys(), (QStringList{"company_name", "debug_log_entries", "empty", "tva_enabled", "tva_rate",
                                            "user_id"}));
}

TEST_F(PreferencesStoreTest, ReadsOfAnotherTypeOrAMissingKeyGiveNothing)
{
    PreferencesStore store(path());
    store.setString("user_id", "42");
    EXPECT_FALSE(store.getInt("user_id").has_value());
    EXPECT_FALSE(store.getBool("absent").has_value());
    EXPECT_TRUE(store.contains("user_id"));
}

TEST_F(PreferencesStoreTest, RemoveAndClearReachTheFile)
{
    {
        PreferencesStore store(path());
        store.setInt("a", 1);
        store.setInt("b", 2);
        store.remove("a");
        store.remove("never-there");
    }
    {
        PreferencesStore store(path());
        EXPECT_EQ(store.keys(), QStringList{"b"});
        store.clear();
    }
    EXPECT_TRUE(PreferencesStore(path()).keys().isEmpty());
}

TEST_F(PreferencesStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty)
{
    writeFile(path(), "{\"user_id\": 4");
    PreferencesStore store(path());
    EXPECT_TRUE(store.keys().isEmpty());

    const QStringList files = filesBeside();
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith("preferences.json.unreadable-"));
    QFile aside(QDir(dir.filePath("support")).filePath(files.first()));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("{\"user_id\": 4")) << "the damaged file is kept byte for byte";

    store.setInt("user_id", 5);
    EXPECT_EQ(PreferencesStore(path()).getInt("user_id"), 5);
}

// A file that could not even be opened at start (too many open files, a file locked by another
// program) must not be replaced by the next change: it holds the session and the table orders.
TEST_F(PreferencesStoreTest, AFileThatCannotBeOpenedIsKeptAsideNotReplaced)
{
    const QByteArray original = R"({"user_id": 4, "api_token": "x", "table_drafts_4": "[{\"table\": 2}]"})";
    writeFile(path(), original);
    std::optional<PreferencesStore> store;
    {
        NoFreeFileDescriptors exhausted;
        store.emplace(path());
    }
    EXPECT_TRUE(store->keys().isEmpty());
    store->setInt("user_id", 9);

    bool originalKept = false;
    for (const QString& name : filesBeside()) {
        QFile file(QDir(dir.filePath("support")).filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll() == original)
            originalKept = name.startsWith("preferences.json.unreadable-");
    }
    EXPECT_TRUE(originalKept) << filesBeside().join(", ").toStdString();
    EXPECT_EQ(PreferencesStore(path()).getInt("user_id"), 9);
}

TEST_F(PreferencesStoreTest, AWriteThatFailsChangesNothing)
{
    PreferencesStore store(path());
    store.setInt("kept", 1);
    // A directory where the file should be makes every replacement fail.
    QFile::remove(path());
    QDir().mkpath(path());
    EXPECT_THROW(store.setInt("lost", 2), AppError);
    EXPECT_FALSE(store.contains("lost"));
    EXPECT_EQ(store.getInt("kept"), 1);
}

// A writer process killed at random moments, again and again: after each kill the file must still be
// whole, holding the last completed write or the one before it.
TEST_F(PreferencesStoreTest, KillingTheWriterMidWriteLeavesAWholeFile)
{
    const auto roundOnDisk = [&] { return PreferencesStore(path()).getInt("round").value_or(0); };
    qint64 lastRound = 0;
    for (int attempt = 0; attempt < 12; ++attempt) {
        QProcess writer;
        writer.start(QStringLiteral(PREFERENCES_CRASH_WRITER), {path()});
        ASSERT_TRUE(writer.waitForStarted());
        // Kill only once this writer has completed a write, a little while into its next ones.
        ASSERT_TRUE(QTest::qWaitFor([&] { return roundOnDisk() > lastRound; }, 20000));
        QTest::qWait(QRandomGenerator::global()->bounded(30));
        writer.kill();
        writer.waitForFinished();

        PreferencesStore store(path());
        EXPECT_FALSE(filesBeside().join(",").contains("unreadable")) << "attempt " << attempt;
        const qint64 round = store.getInt("round").value_or(0);
        EXPECT_GT(round, lastRound);
        const QString filler = store.getString("filler").value_or(QString());
        EXPECT_EQ(filler.left(256 * 1024), QString(256 * 1024, QLatin1Char('x')));
        // The filler is written just before the round: it names this round or the next.
        const qint64 fillerRound = filler.mid(256 * 1024).toLongLong();
        EXPECT_TRUE(fillerRound == round || fillerRound == round + 1) << fillerRound << " vs " << round;
        lastRound = round;
    }
}
