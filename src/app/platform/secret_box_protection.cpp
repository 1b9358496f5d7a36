/*
 * Implements the secretbox scheme outside Windows. protect fetches the key from the
 * SecretKeyStore, making and keeping a random one on first use, then seals the UTF-8 text under a
 * fresh nonce; unprotect checks the marker and scheme prefixes and reverses it. The stored form is
 * the marker, the scheme, then Base64 of the nonce followed by the authenticated ciphertext.
 */
#include "platform/secret_box_protection.h"

#ifndef _WIN32

#include "platform/app_error.h"
#include "platform/console.h"

#include <sodium.h>

const QString SecretBoxProtection::kScheme = QStringLiteral("secretbox:");

namespace {

void requireSodium()
{
    // A negative result from sodium_init means the library cannot be used, which becomes an
    // AppError before any key or random call.
    if (sodium_init() < 0)
        throw AppError(QStringLiteral("Protection du jeton indisponible : libsodium ne démarre pas"));
}

} // namespace

SecretBoxProtection::SecretBoxProtection(std::shared_ptr<SecretKeyStore> keys) : keys_(std::move(keys)) {}

QString SecretBoxProtection::protect(const QString& clear)
{
    requireSodium();
    std::optional<QByteArray> key = keys_->load();
    if (!key) {
        // The fresh key is offered to keep, which may return a key another process kept first; the
        // local copy is wiped right after.
        QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), static_cast<size_t>(fresh.size()));
        key = keys_->keep(fresh);
        sodium_memzero(fresh.data(), static_cast<size_t>(fresh.size()));
    }
    // The key in force must be exactly secretbox-sized; nothing or another length stops protection
    // rather than sealing with it.
    if (!key || key->size() != crypto_secretbox_KEYBYTES)
        throw AppError(QStringLiteral("Impossible de conserver la clé de protection du jeton"));

    const QByteArray message = clear.toUtf8();
    // The box is nonce, then MAC plus ciphertext as crypto_secretbox_easy writes them, so its size
    // is NONCEBYTES + MACBYTES + the message length.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key->constData()));
    return kMarker + kScheme + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretBoxProtection::unprotect(const QString& stored)
{
    // A value without the marker is returned unchanged, as clear text stored by an earlier
    // installation.
    if (!isProtected(stored))
        return stored;
    const QString payload = stored.mid(kMarker.size());
    if (!payload.startsWith(kScheme)) {
        console::line(QStringLiteral("❌ Jeton protégé par un autre système : illisible ici"));
        return std::nullopt;
    }
    requireSodium();
    const auto decoded = QByteArray::fromBase64Encoding(payload.mid(kScheme.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> key = keys_->load();
    // A box shorter than nonce plus MAC cannot hold even an empty message, so it is refused before
    // the size arithmetic below.
    if (!decoded || decoded.decoded.size() < static_cast<qsizetype>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        || !key || key->size() != crypto_secretbox_KEYBYTES) {
        console::line(QStringLiteral("❌ Jeton protégé illisible (valeur abîmée ou clé absente)"));
        return std::nullopt;
    }
    const QByteArray& box = decoded.decoded;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    const qsizetype cipherSize = box.size() - static_cast<qsizetype>(crypto_secretbox_NONCEBYTES);
    // The plaintext length is the ciphertext length minus the MAC: 24 + 16 + 5 decoded bytes give
    // a cipherSize of 21 and a 5-byte message.
    QByteArray message(cipherSize - static_cast<qsizetype>(crypto_secretbox_MACBYTES), '\0');
    // open_easy verifies the MAC first; a wrong key or one altered byte gives a nonzero result and
    // no text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(cipherSize), nonce,
                                   reinterpret_cast<const unsigned char*>(key->constData()))
        != 0) {
        console::line(QStringLiteral("❌ Jeton protégé illisible (authentification refusée)"));
        return std::nullopt;
    }
    return QString::fromUtf8(message);
}

#endif
