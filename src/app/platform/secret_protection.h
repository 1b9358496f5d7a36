#pragma once
// Protection of secrets kept in the preferences file (the back-office session token).
//
// A protected value is marked with a prefix that names its scheme, so it is never mistaken for a value
// in clear: on Windows the user's data protection (DPAPI), elsewhere a libsodium secretbox whose key is
// kept by the Secret Service, or in a key file readable by the user alone when there is none. A value
// without the prefix was stored in clear by an earlier installation and is accepted as it is.

#include <QString>

#include <memory>
#include <optional>

class SecretProtection {
public:
    static const QString kMarker; // "brindovel-protected:"

    virtual ~SecretProtection() = default;

    // The marked, protected form of `clear`. Raises AppError when the system cannot protect it.
    virtual QString protect(const QString& clear) = 0;
    // `stored` in clear: a marked value unprotected, any other value as it is. Nothing when a marked value
    // cannot be unprotected (another machine or user, a lost key, a damaged value).
    virtual std::optional<QString> unprotect(const QString& stored) = 0;

    static bool isProtected(const QString& stored) { return stored.startsWith(kMarker); }
};

// The protection of this platform; the key file, when one is needed, lives in `applicationSupportFolder`.
std::shared_ptr<SecretProtection> makeSystemSecretProtection(const QString& applicationSupportFolder);
