/*
 * Provides the Linux key stores for the token secretbox: a key file created once, the desktop
 * keyring through libsecret, and SystemKeyStore, which arbitrates between them through one file.
 * File writes go through writeOnce, which never replaces an existing file, so tills starting
 * together converge: whoever links first wins and the others reread. SystemKeyStore::load follows
 * what the file says, and keep tries, in order, an existing file, a key already in the keyring, a
 * new keyring entry, then a new key file.
 */
#include "platform/secret_key_store.h"

#ifndef _WIN32

#include "platform/console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// glib names a structure member "signals", which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {

// Secretbox key length in bytes; anything read back at another size is refused.
constexpr qsizetype kKeySize = 32;

// Built once in a function-local static so libsecret gets the same schema on every call; items are
// found by the single "purpose" attribute.
const SecretSchema* keySchema()
{
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.brindovel.till.TokenKey";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"purpose", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

const char* const kPurpose = "api_token_key";

// Loops because write may store fewer bytes than asked; an interrupted call is retried, and zero
// or an error fails.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

enum class WriteOnce { Written, AlreadyThere, Failed };

// Written whole under a private name with mode 0600 from the start, then linked to its final name:
// link() never replaces what another process put there first.
WriteOnce writeOnce(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return WriteOnce::Failed;
    const QByteArray finalPath = QFile::encodeName(path);
    // The pid plus a random number makes the temporary name unique per attempt, and O_EXCL refuses
    // a name that already exists.
    const QByteArray temporaryPath =
        finalPath + ".tmp." + QByteArray::number(::getpid()) + "." + QByteArray::number(QRandomGenerator::system()->generate());
    const int fd = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        console::line(QStringLiteral("❌ Clé de protection non écrite : %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return WriteOnce::Failed;
    }
    // fsync runs before linking, so the final name appears only for data already flushed to disk.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temporaryPath.constData(), finalPath.constData()) == 0;
    // errno is saved before unlink, which may overwrite it.
    const int linkError = errno;
    ::unlink(temporaryPath.constData());
    if (linked)
        return WriteOnce::Written;
    // EEXIST means another process linked first; the caller rereads that key instead of keeping
    // this one.
    if (written && linkError == EEXIST)
        return WriteOnce::AlreadyThere;
    console::line(QStringLiteral("❌ Clé de protection non écrite : %1").arg(QString::fromLocal8Bit(std::strerror(linkError))));
    return WriteOnce::Failed;
}

// The whole file; nothing when it is absent (`exists` false) or cannot be read.
std::optional<QByteArray> readWhole(const QString& path, bool* exists)
{
    QFile file(path);
    *exists = file.exists();
    if (!*exists)
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        console::line(QStringLiteral("❌ Clé de protection illisible : %1").arg(file.errorString()));
        return std::nullopt;
    }
    return file.readAll();
}

// Only exactly 32 bytes count as a key; a truncated file is reported and treated as no key.
std::optional<QByteArray> asKey(const std::optional<QByteArray>& content, const QString& path)
{
    if (!content)
        return std::nullopt;
    if (content->size() != kKeySize) {
        console::line(QStringLiteral("❌ Clé de protection de taille inattendue : %1").arg(path));
        return std::nullopt;
    }
    return content;
}

} // namespace

std::optional<QByteArray> KeyFileStore::load()
{
    bool exists = false;
    return asKey(readWhole(path_, &exists), path_);
}

// Losing the race returns the winner's key through load, as the interface promises.
std::optional<QByteArray> KeyFileStore::keep(const QByteArray& key)
{
    switch (writeOnce(path_, key)) {
    case WriteOnce::Written:
        return key;
    case WriteOnce::AlreadyThere:
        return load();
    case WriteOnce::Failed:
        break;
    }
    return std::nullopt;
}

bool SecretServiceStore::sessionBusAvailable()
{
    // Without a session bus libsecret would try to start one; a till never wants that.
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

std::optional<QByteArray> SecretServiceStore::load()
{
    if (!sessionBusAvailable())
        return std::nullopt;
    GError* error = nullptr;
    // Lookup by the purpose attribute; an error and a missing item both give nothing, the error
    // without a console line.
    gchar* secret = secret_password_lookup_sync(keySchema(), nullptr, &error, "purpose", kPurpose, nullptr);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!secret)
        return std::nullopt;
    // The keyring holds the key as Base64 text; it must decode to 32 bytes or it is ignored.
    const QByteArray key = QByteArray::fromBase64(QByteArray(secret));
    secret_password_free(secret);
    if (key.size() != kKeySize)
        return std::nullopt;
    return key;
}

std::optional<QByteArray> SecretServiceStore::keep(const QByteArray& key)
{
    if (!sessionBusAvailable())
        return std::nullopt;
    GError* error = nullptr;
    const QByteArray encoded = key.toBase64();
    // Stored in the default collection under a visible label, with the Base64 form as the secret.
    const gboolean stored = secret_password_store_sync(keySchema(), SECRET_COLLECTION_DEFAULT, "Brindovel POS",
                                                       encoded.constData(), nullptr, &error, "purpose", kPurpose,
                                                       nullptr);
    if (error) {
        console::line(QStringLiteral("⚠️ Trousseau du système indisponible : %1").arg(QString::fromUtf8(error->message)));
        g_error_free(error);
        return std::nullopt;
    }
    if (!stored)
        return std::nullopt;
    return key;
}

SystemKeyStore::SystemKeyStore(QString keyFilePath, std::shared_ptr<SecretKeyStore> secretService)
    : keyFilePath_(std::move(keyFilePath)), service_(std::move(secretService))
{
}

// The file decides: absent means look for a keyring key to adopt, the marker means ask the
// keyring, anything else must be the key itself.
std::optional<QByteArray> SystemKeyStore::load()
{
    bool exists = false;
    const std::optional<QByteArray> content = readWhole(keyFilePath_, &exists);
    if (!exists) {
        // An earlier version kept the key in the Secret Service without a file: the file now says so.
        const std::optional<QByteArray> earlier = service_->load();
        // Adopting writes the marker file; when another process wrote the file first, reloading
        // follows whatever it says instead of returning this keyring key.
        if (earlier && writeOnce(keyFilePath_, kKeptBySecretService) == WriteOnce::AlreadyThere)
            return load();
        return earlier;
    }
    // The file's whole content, newline included, is compared with the marker.
    if (content == kKeptBySecretService) {
        std::optional<QByteArray> key = service_->load();
        if (!key)
            console::line(QStringLiteral("❌ Clé de protection gardée par le trousseau du système, injoignable"));
        return key;
    }
    return asKey(content, keyFilePath_);
}

std::optional<QByteArray> SystemKeyStore::keep(const QByteArray& key)
{
    // A key already in force, wherever it is, is the only one: never a second key beside it.
    if (QFile::exists(keyFilePath_))
        return load();
    if (std::optional<QByteArray> earlier = service_->load()) {
        if (writeOnce(keyFilePath_, kKeptBySecretService) == WriteOnce::AlreadyThere)
            return load();
        return earlier;
    }
    // The keyring took the key: the file records that, and the key returned is what the keyring
    // now holds, not the argument.
    if (service_->keep(key)) {
        switch (writeOnce(keyFilePath_, kKeptBySecretService)) {
        case WriteOnce::Written:
            return service_->load();
        case WriteOnce::AlreadyThere:
            return load();
        case WriteOnce::Failed:
            // The file will say so at the next load, which adopts the Secret Service's key.
            return service_->load();
        }
    }
    // No keyring could keep it: the key itself goes into a 0600 file.
    switch (writeOnce(keyFilePath_, key)) {
    case WriteOnce::Written:
        return key;
    case WriteOnce::AlreadyThere:
        return load();
    case WriteOnce::Failed:
        break;
    }
    return std::nullopt;
}

#endif
