// Token protection: the stored form is marked and opaque, opens only with its key, and a value stored in
// clear by an earlier installation is still accepted.

#include "platform/app_error.h"
#include "platform/platform.h"
#include "platform/secret_box_protection.h"
#include "platform/session.h"
#include "support/test_platform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The tests look for this exact text in stored forms and in files to prove it never appears there.
const QString kToken = QStringLiteral("4a5a92bedd55d5906ff15649caa355561d7eb8ff245a08edf2479184dea74bda");

// Each call builds a fresh protection, so two calls with the same path share a key only through
// what the first wrote to the file.
std::shared_ptr<SecretBoxProtection> protectionWithKeyFile(const QString& path)
{
    return std::make_shared<SecretBoxProtection>(std::make_shared<KeyFileStore>(path));
}

// The desktop's keyring, which a session may or may not reach.
class FakeKeyring final : public SecretKeyStore {
public:
    // When unreachable, load reports no key, whatever was kept earlier.
    std::optional<QByteArray> load() override { return reachable ? key : std::nullopt; }
    // keep stores and returns the new key only when reachable. Otherwise it returns nullopt, which
    // tells the caller the key was not kept anywhere.
    std::optional<QByteArray> keep(const QByteArray& newKey) override
    {
        if (!reachable)
            return std::nullopt;
        key = newKey;
        return key;
    }
    bool reachable = true;
    std::optional<QByteArray> key;
};

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(SecretProtectionTest, ProtectedFormIsMarkedOpaqueAndOpensOnlyWithItsKey)
{
    QTemporaryDir dir;
    auto protection = protectionWithKeyFile(dir.filePath("session.key"));
    const QString first = protection->protect(kToken);
    const QString second = protection->protect(kToken);

    EXPECT_TRUE(SecretProtection::isProtected(first));
    EXPECT_FALSE(first.contains(kToken));
    // Protecting the same token twice must give different text.
    EXPECT_NE(first, second) << "a fresh nonce for every value";
    EXPECT_EQ(protection->unprotect(first), kToken);
    // A separate object over the same path opens the value, so the key was written to the file and
    // read back.
    EXPECT_EQ(protectionWithKeyFile(dir.filePath("session.key"))->unprotect(second), kToken)
        << "the key file is kept and found again";
    // Masking out the owner and user read/write bits must leave no permission at all, so group and
    // others get nothing.
    EXPECT_EQ(QFileInfo(dir.filePath("session.key")).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions()) << "readable by its owner alone";

    QTemporaryDir elsewhere;
    EXPECT_EQ(protectionWithKeyFile(elsewhere.filePath("session.key"))->unprotect(first), std::nullopt)
        << "another installation's key opens nothing";
    QString damaged = first;
    // Swapping one character near the end between A and B must make opening fail, never return
    // altered text.
    damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_EQ(protection->unprotect(damaged), std::nullopt);
    // A marked value of a kind this protection does not handle also opens to nothing.
    EXPECT_EQ(protection->unprotect(SecretProtection::kMarker + "dpapi:AAAA"), std::nullopt);
}

TEST(SecretProtectionTest, ValueStoredInClearByAnEarlierInstallationIsAccepted)
{
    QTemporaryDir dir;
    // An unmarked value is taken as clear text and returned as it is.
    EXPECT_EQ(protectionWithKeyFile(dir.filePath("session.key"))->unprotect(kToken), kToken);
    EXPECT_FALSE(QFile::exists(dir.filePath("session.key"))) << "reading makes no key";
}

TEST(SecretProtectionTest, WithoutASessionBusTheSystemStoreUsesTheKeyFile)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // With the bus address removed, the system protection cannot reach a keyring and must keep its
    // key in the file under dir.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QTemporaryDir dir;
    auto protection = makeSystemSecretProtection(dir.path());
    const QString stored = protection->protect(kToken);
    EXPECT_TRUE(QFile::exists(dir.filePath("session.key")));
    EXPECT_EQ(makeSystemSecretProtection(dir.path())->unprotect(stored), kToken);
    // The variable is put back only if it held something, so an unset variable stays unset.
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

TEST(SecretProtectionTest, TheSessionTokenNeverReachesThePreferencesFileInClear)
{
    TestPlatform platform;
    session::storeApiToken(kToken);
    EXPECT_EQ(session::apiToken(), kToken);
    QFile file(platform.preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_FALSE(contents.contains(kToken.toLatin1()));
    // The file holds the marked form instead, so the token went through protection before it was
    // stored.
    EXPECT_TRUE(contents.contains(SecretProtection::kMarker.toLatin1()));

    // This writes straight to preferences, bypassing protection, to show a clear value is still
    // read.
    platform.preferences().setString(session::kApiTokenKey, kToken); // an earlier installation's clear value
    EXPECT_EQ(session::apiToken(), kToken);
    // A marked value that cannot be opened gives nothing, not the raw stored text.
    platform.preferences().setString(session::kApiTokenKey, SecretProtection::kMarker + "secretbox:broken");
    EXPECT_EQ(session::apiToken(), std::nullopt);
    platform.preferences().remove(session::kApiTokenKey);
    EXPECT_EQ(session::apiToken(), std::nullopt);
}

// The key lives where it was first kept, and nowhere else: a start that cannot reach the keyring must
// not make a second key in the file, which would leave the token unreadable once the keyring is back.
TEST(SecretProtectionTest, TheKeyStaysWhereItWasFirstKept)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("session.key");
    auto keyring = std::make_shared<FakeKeyring>();
    // Each call builds a new key store and protection, as a fresh start would, so nothing is
    // cached between steps.
    const auto protection = [&] { return SecretBoxProtection(std::make_shared<SystemKeyStore>(keyFile, keyring)); };

    const QString stored = protection().protect(kToken);
    // With the keyring reachable on the first protect, the key goes there and the file only
    // records where it lives.
    EXPECT_EQ(contentsOf(keyFile), SystemKeyStore::kKeptBySecretService) << "the file names the keyring, holds no key";

    keyring->reachable = false;
    // The file points at the keyring, so with the keyring gone the stored value cannot be opened.
    EXPECT_EQ(protection().unprotect(stored), std::nullopt);
    EXPECT_THROW(protection().protect("autre jeton"), AppError) << "no second key while the keyring is away";
    // The failed protect left the file unchanged.
    EXPECT_EQ(contentsOf(keyFile), SystemKeyStore::kKeptBySecretService);

    keyring->reachable = true;
    EXPECT_EQ(protection().unprotect(stored), kToken);
}

TEST(SecretProtectionTest, AKeyInTheFileStaysTheKeyWhenAKeyringAppears)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("session.key");
    auto keyring = std::make_shared<FakeKeyring>();
    keyring->reachable = false;
    const auto protection = [&] { return SecretBoxProtection(std::make_shared<SystemKeyStore>(keyFile, keyring)); };
    const QString stored = protection().protect(kToken);
    // No keyring at the first protect, so a 32-byte key is written to the file itself.
    EXPECT_EQ(contentsOf(keyFile).size(), 32);

    keyring->reachable = true;
    EXPECT_EQ(protection().unprotect(stored), kToken);
    EXPECT_EQ(protection().unprotect(protection().protect("autre")), "autre");
    // Once a key file exists, the keyring is never consulted for keeping, even when it becomes
    // reachable.
    EXPECT_EQ(keyring->key, std::nullopt) << "the keyring was never given a second key";
}

TEST(SecretProtectionTest, AKeyTheKeyringKeptBeforeTheFileExistedIsAdopted)
{
    QTemporaryDir dir;
    const QString keyFile = dir.filePath("session.key");
    auto keyring = std::make_shared<FakeKeyring>();
    auto earlier = std::make_shared<FakeKeyring>();
    // This protection keeps its key only in the first keyring, with no file involved.
    const QString stored = SecretBoxProtection(earlier).protect(kToken); // an earlier version: key in the keyring only
    // The same key is placed in the keyring the system store will consult.
    keyring->key = earlier->key;

    EXPECT_EQ(SecretBoxProtection(std::make_shared<SystemKeyStore>(keyFile, keyring)).unprotect(stored), kToken);
    // Opening the value succeeds with the keyring's key, and the file is then written to point at
    // the keyring rather than holding a new key.
    EXPECT_EQ(contentsOf(keyFile), SystemKeyStore::kKeptBySecretService);
}
