#pragma once
// The three deployment settings: where the back office is, which web origins may use the print bridge,
// and the address printed as the receipt's QR code.
//
// Each has a build-time default and can be overridden at run time, first by an entry-point argument
// (--site-root=URL, --web-origins=URL,URL, --receipt-qr-link=URL), then by an environment variable
// (BRINDOVEL_SITE_ROOT, BRINDOVEL_WEB_ORIGINS, BRINDOVEL_RECEIPT_QR_LINK). A site root must be HTTPS,
// or plain HTTP on a loopback host (the demo back office); anything else is refused and the build
// default stays.

#include <QString>
#include <QStringList>

#include <functional>

struct DeploymentSettings {
    QString siteRoot;          // no trailing "/"
    QStringList webOrigins;
    QString receiptQrLink;

    QString apiBase() const { return siteRoot + QStringLiteral("/api"); }

    static DeploymentSettings buildDefaults();
    // `arguments` are the entry-point arguments; `environment` reads a variable (empty when unset).
    static DeploymentSettings resolve(const QStringList& arguments,
                                      const std::function<QString(const char*)>& environment);
    static bool isAcceptableSiteRoot(const QString& url);
};
