/*
 * Chooses the platform's SecretProtection: a DPAPI wrapper on Windows, otherwise a secretbox whose
 * SystemKeyStore keeps its file in the application-support folder. The marker comes from the plain
 * C++ constant, so the Qt side and the Win32 token format share one prefix.
 */
#include "platform/secret_protection.h"

#include "platform/protected_value_marker.h"

#include <QDir>

#ifdef _WIN32
#include "platform/console.h"
#include "platform/dpapi_token_protection.h"
#include "platform/app_error.h"
#else
#include "platform/secret_box_protection.h"
#endif

const QString SecretProtection::kMarker = QString::fromLatin1(kProtectedValueMarker);

#ifdef _WIN32
namespace {

// The Windows user's data protection, through the plain Win32 format of dpapi_token_protection.h.
class DpapiProtection final : public SecretProtection {
public:
    // toStdString gives UTF-8; a failed protection throws rather than letting the token be stored
    // in clear.
    QString protect(const QString& clear) override
    {
        const std::optional<std::string> stored = dpapi_token::protect(clear.toStdString());
        if (!stored)
            throw AppError(QStringLiteral("Impossible de protéger le jeton (DPAPI)"));
        return QString::fromStdString(*stored);
    }

    std::optional<QString> unprotect(const QString& stored) override
    {
        // Unlike protect, a failure here is reported on the console and returned as nothing, as
        // the interface requires.
        const std::optional<std::string> clear = dpapi_token::unprotect(stored.toStdString());
        if (!clear) {
            console::line(QStringLiteral("❌ Jeton protégé illisible pour cet utilisateur Windows"));
            return std::nullopt;
        }
        return QString::fromStdString(*clear);
    }
};

} // namespace
#endif

std::shared_ptr<SecretProtection> makeSystemSecretProtection(const QString& applicationSupportFolder)
{
#ifdef _WIN32
    Q_UNUSED(applicationSupportFolder);
    return std::make_shared<DpapiProtection>();
#else
    // The key file is "session.key" inside the given folder.
    return std::make_shared<SecretBoxProtection>(
        std::make_shared<SystemKeyStore>(QDir(applicationSupportFolder).filePath(QStringLiteral("session.key"))));
#endif
}
