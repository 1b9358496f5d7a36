/*
 * Builds the deployment settings from compile-time defaults, then lets a run-time value replace
 * each of the four. resolve reads each value through overrideOf, which prefers a matching
 * --flag=value argument over the environment variable; an empty result keeps the default. The site
 * root and the support contacts are checked by isAcceptableSiteRoot and SupportContacts::parse. A
 * refused value is written to the console and the default stays. Web origins and the QR link are
 * not checked.
 */
#include "platform/deployment_settings.h"

#include "platform/console.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace {

// The first argument starting with "--flag=" wins, so a repeated flag takes its first value. A
// bare "--site-root=" yields empty without reading the environment, and the default stays.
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

// Keeps only ASCII digits: "+243 970 000 000" gives "243970000000", which is 12 digits.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

} // namespace

QString SupportContacts::whatsAppLink() const { return QStringLiteral("https://wa.me/") + digitsOf(phone); }

std::optional<SupportContacts> SupportContacts::parse(const QString& text)
{
    // Exactly one comma is needed: text with no comma, or with a third part, is rejected.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const QString phone = parts[0].trimmed();
    const QString email = parts[1].trimmed();
    // Static, so each pattern is compiled once. The phone must open with a digit, or with "+" and
    // a digit, followed only by digits and separators.
    static const QRegularExpression phoneShape(QStringLiteral("^\\+?[0-9][0-9 .()-]*$"));
    static const QRegularExpression emailShape(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}$"));
    // Digits are counted apart from the shape check: "+1 (234)" fits the pattern but has 4 digits,
    // below the 8 required.
    const qsizetype digitCount = digitsOf(phone).size();
    if (!phoneShape.match(phone).hasMatch() || digitCount < 8 || digitCount > 15 || !emailShape.match(email).hasMatch())
        return std::nullopt;
    return SupportContacts{phone, email};
}

namespace {

SupportContacts buildDefaultSupport()
{
    // A malformed build-time value is reported, and the support contacts fall back to an empty
    // phone and e-mail.
    const std::optional<SupportContacts> contacts = SupportContacts::parse(QStringLiteral(BRINDOVEL_DEFAULT_SUPPORT_CONTACTS));
    if (!contacts)
        console::line(QStringLiteral("❌ Contacts du support invalides dans la configuration de compilation : %1")
                          .arg(QStringLiteral(BRINDOVEL_DEFAULT_SUPPORT_CONTACTS)));
    return contacts.value_or(SupportContacts{});
}

} // namespace

DeploymentSettings DeploymentSettings::buildDefaults()
{
    return {
        QStringLiteral(BRINDOVEL_DEFAULT_SITE_ROOT),
        QStringLiteral(BRINDOVEL_DEFAULT_WEB_ORIGINS).split(QLatin1Char(','), Qt::SkipEmptyParts),
        QStringLiteral(BRINDOVEL_DEFAULT_RECEIPT_QR_LINK),
        buildDefaultSupport(),
    };
}

bool DeploymentSettings::isAcceptableSiteRoot(const QString& url)
{
    // StrictMode makes a malformed URL invalid instead of repairing it, and a URL with no host is
    // refused.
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
    // Starting from the defaults means an override that is left empty or refused keeps its default
    // value.
    DeploymentSettings settings = buildDefaults();

    // Slashes are stripped before the check, so the stored root never ends in "/".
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
        // A non-empty override replaces the whole default list instead of adding to it. A value of
        // only commas ends with an empty list.
        settings.webOrigins.clear();
        for (const QString& origin : origins.split(QLatin1Char(','), Qt::SkipEmptyParts))
            settings.webOrigins.append(withoutTrailingSlashes(origin.trimmed()));
    }

    const QString qrLink = overrideOf(arguments, QStringLiteral("receipt-qr-link"), environment, "BRINDOVEL_RECEIPT_QR_LINK");
    // The QR link is taken as written, with no check.
    if (!qrLink.isEmpty())
        settings.receiptQrLink = qrLink;

    const QString support = overrideOf(arguments, QStringLiteral("support-contacts"), environment, "BRINDOVEL_SUPPORT_CONTACTS");
    if (!support.isEmpty()) {
        if (const std::optional<SupportContacts> contacts = SupportContacts::parse(support))
            settings.support = *contacts;
        else
            console::line(QStringLiteral("❌ Contacts du support refusés (attendu : TÉLÉPHONE,E-MAIL) : %1").arg(support));
    }
    return settings;
}
