#pragma once
// Token protection with a libsodium secretbox (XSalsa20-Poly1305): a random nonce per value, the key
// from a SecretKeyStore, made on the first protection. A damaged or foreign value fails authentication
// and is not returned.

#include "platform/secret_key_store.h"
#include "platform/secret_protection.h"

class SecretBoxProtection final : public SecretProtection {
public:
    static const QString kScheme; // "secretbox:"

    explicit SecretBoxProtection(std::shared_ptr<SecretKeyStore> keys);
    QString protect(const QString& clear) override;
    std::optional<QString> unprotect(const QString& stored) override;

private:
    std::shared_ptr<SecretKeyStore> keys_;
};
