#include "platform/secret_protection.h"

#include <QDir>

#ifdef _WIN32
#include "platform/console.h"
#include "platform/dpapi_win32.h"
#include "platform/app_error.h"
#else
#include "platform/secret_box_protection.h"
#endif

const QString SecretProtection::kMarker = QStringLiteral("brindovel-protected:");

#ifdef _WIN32
namespace {

class DpapiProtection final : public SecretProtection {
public:
    QString protect(const QString& clear) override
    {
        const std::optional<std::string> sealed = dpapi::protect(clear.toStdString());
        if (!sealed)
            throw AppError(QStringLiteral("Impossible de protéger le jeton (DPAPI)"));
        const QByteArray bytes(sealed->data(), static_cast<qsizetype>(sealed->size()));
        return kMarker + kScheme + QString::fromLatin1(bytes.toBase64());
    }

    std::optional<QString> unprotect(const QString& stored) override
    {
        if (!isProtected(stored))
            return stored;
        const QString payload = stored.mid(kMarker.size());
        const auto decoded = QByteArray::fromBase64Encoding(payload.mid(kScheme.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        std::optional<std::string> clear;
        if (payload.startsWith(kScheme) && decoded)
            clear = dpapi::unprotect(decoded.decoded.toStdString());
        if (!clear) {
            console::line(QStringLiteral("❌ Jeton protégé illisible pour cet utilisateur Windows"));
            return std::nullopt;
        }
        return QString::fromStdString(*clear);
    }

private:
    inline static const QString kScheme = QStringLiteral("dpapi:");
};

} // namespace
#endif

std::shared_ptr<SecretProtection> makeSystemSecretProtection(const QString& applicationSupportFolder)
{
#ifdef _WIN32
    Q_UNUSED(applicationSupportFolder);
    return std::make_shared<DpapiProtection>();
#else
    return std::make_shared<SecretBoxProtection>(
        std::make_shared<SystemKeyStore>(QDir(applicationSupportFolder).filePath(QStringLiteral("session.key"))));
#endif
}
