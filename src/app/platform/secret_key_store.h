#pragma once
// Where the key of the token secretbox lives on Linux: the Secret Service (the desktop's keyring) when
// the session has one, else a file in the application-support folder readable by the user alone.
// Not used on Windows, where DPAPI keeps the key.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class SecretKeyStore {
public:
    virtual ~SecretKeyStore() = default;
    // The key made earlier; nothing when none was made (or the store cannot be reached).
    virtual std::optional<QByteArray> load() = 0;
    // Keeps a new key and returns the key now in force: `key`, or one another process kept first.
    // Nothing when this store cannot keep a key.
    virtual std::optional<QByteArray> keep(const QByteArray& key) = 0;
};

// A 0600 file, created once and never replaced (two tills starting together agree on one key).
class KeyFileStore final : public SecretKeyStore {
public:
    explicit KeyFileStore(QString path) : path_(std::move(path)) {}
    std::optional<QByteArray> load() override;
    std::optional<QByteArray> keep(const QByteArray& key) override;

private:
    QString path_;
};

// The freedesktop Secret Service through libsecret; used only when the session has a D-Bus bus.
class SecretServiceStore final : public SecretKeyStore {
public:
    std::optional<QByteArray> load() override;
    std::optional<QByteArray> keep(const QByteArray& key) override;
    static bool sessionBusAvailable();
};

// The key of this installation, with one source of truth: the file "session.key". It holds either the
// key itself, or the word saying that the Secret Service holds it. It is written once, when the first
// key is made (into the Secret Service when it takes it, else into the file), and never replaced, so
// the key cannot silently move from one store to the other: while the Secret Service named by the file
// cannot be reached there is no key (nothing is protected, a stored token cannot be opened) rather
// than a second one. A key kept by the Secret Service before the file existed is adopted.
class SystemKeyStore final : public SecretKeyStore {
public:
    static inline const QByteArray kKeptBySecretService = QByteArrayLiteral("secret-service\n");

    SystemKeyStore(QString keyFilePath, std::shared_ptr<SecretKeyStore> secretService);
    explicit SystemKeyStore(QString keyFilePath)
        : SystemKeyStore(std::move(keyFilePath), std::make_shared<SecretServiceStore>()) {}
    std::optional<QByteArray> load() override;
    std::optional<QByteArray> keep(const QByteArray& key) override;

private:
    QString keyFilePath_;
    std::shared_ptr<SecretKeyStore> service_;
};
