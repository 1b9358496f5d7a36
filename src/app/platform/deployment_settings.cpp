#include "platform/deployment_settings.h"

#include "platform/console.h"

#include <QHostAddress>
#include <QUrl>

#include <functional>

namespace {

QString overrideOf(const QStringList& arguments, const QString& flag,
                   const std::function<QString(const char*)>& environment, const char* variable)
{
    const QString prefix = QStringLiteral("--") + flag + QLatin1Char('=');
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix))
            return argument.mid(prefix.size()).trimmed();
    }
    return environment(variable).trimmed();
}

QString withoutTrailingSlashes(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

} // namespace

DeploymentSettings DeploymentSettings::buildDefaults()
{
    return {
        QStringLiteral(BRINDOVEL_DEFAULT_SITE_ROOT),
        QStringLiteral(BRINDOVEL_DEFAULT_WEB_ORIGINS).split(QLatin1Char(','), Qt::SkipEmptyParts),
        QStringLiteral(BRINDOVEL_DEFAULT_RECEIPT_QR_LINK),
    };
}

bool DeploymentSettings::isAcceptableSiteRoot(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    if (parsed.scheme() == QLatin1String("https"))
        return true;
    if (parsed.scheme() != QLatin1String("http"))
        return false;
    if (parsed.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(parsed.host());
    return !address.isNull() && address.isLoopback();
}

DeploymentSettings DeploymentSettings::resolve(const QStringList& arguments,
                                               const std::function<QString(const char*)>& environment)
{
    DeploymentSettings settings = buildDefaults();

    const QString siteRoot = withoutTrailingSlashes(
        overrideOf(arguments, QStringLiteral("site-root"), environment, "BRINDOVEL_SITE_ROOT"));
    if (!siteRoot.isEmpty()) {
        if (isAcceptableSiteRoot(siteRoot))
            settings.siteRoot = siteRoot;
        else
            console::line(QStringLiteral("❌ Site du back-office refusé (HTTPS exigé hors boucle locale) : %1").arg(siteRoot));
    }

    const QString origins = overrideOf(arguments, QStringLiteral("web-origins"), environment, "BRINDOVEL_WEB_ORIGINS");
    if (!origins.isEmpty()) {
        settings.webOrigins.clear();
        for (const QString& origin : origins.split(QLatin1Char(','), Qt::SkipEmptyParts))
            settings.webOrigins.append(withoutTrailingSlashes(origin.trimmed()));
    }

    const QString qrLink = overrideOf(arguments, QStringLiteral("receipt-qr-link"), environment, "BRINDOVEL_RECEIPT_QR_LINK");
    if (!qrLink.isEmpty())
        settings.receiptQrLink = qrLink;
    return settings;
}
