#pragma once
// The four deployment settings: where the back office is, which web origins may use the print bridge,
// the address printed as the receipt's QR code, and the vendor's support contacts.
//
// Each has a build-time default and can be overridden at run time, first by an entry-point argument
// (--site-root=URL, --web-origins=URL,URL, --receipt-qr-link=URL, --support-contacts=PHONE,EMAIL),
// then by an environment variable (BRINDOVEL_SITE_ROOT, BRINDOVEL_WEB_ORIGINS,
// BRINDOVEL_RECEIPT_QR_LINK, BRINDOVEL_SUPPORT_CONTACTS). A site root must be HTTPS, or plain HTTP on a
// loopback host (the demo back office); support contacts must be a phone number and an e-mail address.
// A refused value is reported on the console and the build default stays.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The vendor's support line: a phone number (also reached on WhatsApp) and an e-mail address.
struct SupportContacts {
    QString phone;   // as written for people: "+243 970 000 000"
    QString email;

    // The WhatsApp chat with the support line: "https://wa.me/" + the phone's digits.
    QString whatsAppLink() const;
    // "PHONE,EMAIL" read strictly: a phone of 8 to 15 digits (with spaces, dots, dashes, brackets and
    // a leading "+") and an address like name@domain.tld; nothing otherwise.
    static std::optional<SupportContacts> parse(const QString& text);
};

struct DeploymentSettings {
    QString siteRoot;          // no trailing "/"
    QStringList webOrigins;
    QString receiptQrLink;
    SupportContacts support;

    QString apiBase() const { return siteRoot + QStringLiteral("/api"); }

    static DeploymentSettings buildDefaults();
    // `arguments` are the entry-point arguments; `environment` reads a variable (empty when unset).
    static DeploymentSettings resolve(const QStringList& arguments,
                                      const std::function<QString(const char*)>& environment);
    static bool isAcceptableSiteRoot(const QString& url);
};
