// Deployment settings: build defaults, overridden by an argument first, then by the environment; a
// site root over plain HTTP only on loopback.

#include "platform/deployment_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "support/qt_printers.h"

namespace {

DeploymentSettings resolve(const QStringList& arguments, std::map<std::string, QString> environment = {})
{
    // Environment lookups read from the map. A name that is missing comes back as an empty
    // QString, because operator[] inserts a default into this local copy.
    return DeploymentSettings::resolve(arguments, [&](const char* name) { return environment[name]; });
}

} // namespace

TEST(DeploymentSettingsTest, ArgumentBeatsEnvironmentWhichBeatsTheBuildDefault)
{
    const DeploymentSettings defaults = DeploymentSettings::buildDefaults();
    EXPECT_TRUE(defaults.siteRoot.startsWith("https://"));
    // With no argument and no variable, resolution returns the build default unchanged.
    EXPECT_EQ(resolve({}).siteRoot, defaults.siteRoot);

    EXPECT_EQ(resolve({}, {{"BRINDOVEL_SITE_ROOT", "https://env.example"}}).siteRoot, "https://env.example");
    const DeploymentSettings both =
        resolve({"--site-root=https://arg.example/"}, {{"BRINDOVEL_SITE_ROOT", "https://env.example"}});
    EXPECT_EQ(both.siteRoot, "https://arg.example");
    // apiBase appends "/api" to the trimmed root, so no double slash appears.
    EXPECT_EQ(both.apiBase(), "https://arg.example/api");

    const DeploymentSettings others = resolve({"--web-origins=https://a.example, https://b.example/",
                                               "--receipt-qr-link=https://qr.example/p"});
    EXPECT_EQ(others.webOrigins, (QStringList{"https://a.example", "https://b.example"}));
    EXPECT_EQ(others.receiptQrLink, "https://qr.example/p");
}

TEST(DeploymentSettingsTest, PlainHttpSiteRootIsAcceptedOnlyOnLoopback)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://backoffice.example", true},  {"http://127.0.0.1:8080", true}, {"http://localhost:3000", true},
        {"http://[::1]:8080", true},           {"http://192.168.1.5", false},   {"http://backoffice.example", false},
        {"ftp://127.0.0.1", false},            {"not a url", false},            {"https://", false},
    };
    for (const auto& [url, acceptable] : cases) {
        EXPECT_EQ(DeploymentSettings::isAcceptableSiteRoot(url), acceptable) << url;
        const QString resolved = resolve({QStringLiteral("--site-root=") + url}).siteRoot;
        // A refused URL is not taken by resolve, so the resolved root differs from it and keeps
        // the build default.
        EXPECT_EQ(resolved == QString::fromLatin1(url), acceptable) << url;
    }
}

TEST(DeploymentSettingsTest, SupportContactsAreAPhoneAndAnEmailAddress)
{
    const SupportContacts defaults = DeploymentSettings::buildDefaults().support;
    EXPECT_FALSE(defaults.phone.isEmpty());
    EXPECT_TRUE(defaults.email.contains('@'));

    const DeploymentSettings fromEnvironment =
        resolve({}, {{"BRINDOVEL_SUPPORT_CONTACTS", "+243 (0)81-234.5678 , aide@example.cd"}});
    EXPECT_EQ(fromEnvironment.support.phone, "+243 (0)81-234.5678");
    EXPECT_EQ(fromEnvironment.support.email, "aide@example.cd");
    // The chat link keeps only the phone's digits: "+243 (0)81-234.5678" gives 2430812345678.
    EXPECT_EQ(fromEnvironment.support.whatsAppLink(), "https://wa.me/2430812345678");
    // The argument also wins over the environment for support contacts.
    EXPECT_EQ(resolve({"--support-contacts=0812345678,a@b.cd"}, {{"BRINDOVEL_SUPPORT_CONTACTS", "+243 81 234 5678,x@y.cd"}})
                  .support.email,
              "a@b.cd");

    // Anything else keeps the build default: a chat link is built from these digits.
    for (const char* refused : {"0812345678", "12345,a@b.cd", "+243 81 234 5678,pas-une-adresse", "+243 81?text=x,a@b.cd",
                                "0812345678,a@b.cd,c@d.cd", "1234567890123456,a@b.cd"}) {
        // The refused inputs are: no email, a five-digit phone, a bad address, a query in the
        // phone, a third part, and a sixteen-digit phone. In each case both fields keep the
        // default.
        const SupportContacts kept = resolve({QStringLiteral("--support-contacts=") + refused}).support;
        EXPECT_EQ(kept.phone, defaults.phone) << refused;
        EXPECT_EQ(kept.email, defaults.email) << refused;
    }
}
