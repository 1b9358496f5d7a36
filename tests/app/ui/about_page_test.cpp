// The About screen: its version, and the two shortcuts handed to the system's address launcher.

#include "pages/apropos.h"
#include "pages/apropos_state.h"
#include "support/screenshot.h"
#include "support/test_platform.h"
#include "support/test_ui.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(AboutPageTest, ShortcutsOpenTheSupportChatAndTheWebSite)
{
    TestPlatform platform;
    TestUi ui;
    platform.setSiteRoot(QStringLiteral("https://backoffice.example"));
    // The support contacts are parsed from one comma-separated text, and the result is
    // dereferenced, so this text must parse.
    platform.modify([](PlatformServices& services) {
        services.deployment.support = *SupportContacts::parse(QStringLiteral("+243 970 123 456, aide@brindovel.example"));
    });
    AboutPage page;
    // The test polls for up to five seconds until the label reads the build's version, because the
    // text may not be set when the page is constructed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.findChild<QLabel*>(QStringLiteral("versionText"))->text() == QStringLiteral("Version " BRINDOVEL_VERSION); }, 5000));
    // The contact line joins the phone and the e-mail with two spaces and a bullet on each side.
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("contactLine"))->text(), "+243 970 123 456  •  aide@brindovel.example");
    screenshots::save(page, "about");

    page.findChild<QPushButton*>(QStringLiteral("whatsAppButton"))->click();
    page.findChild<QPushButton*>(QStringLiteral("webSiteButton"))->click();
    // Each click reaches the platform's address launcher in click order: first the chat link built
    // from the phone's digits alone, then the site root set above.
    EXPECT_EQ(platform.urlLauncher().opened, (QStringList{"https://wa.me/243970123456", "https://backoffice.example"}));

    // Nothing could open the address: the screen stays as it is.
    platform.urlLauncher().succeed = false;
    // With the launcher reporting failure, the click still reaches it (a third recorded address),
    // but the page pushes no screen and shows no message.
    page.findChild<QPushButton*>(QStringLiteral("webSiteButton"))->click();
    EXPECT_EQ(platform.urlLauncher().opened.size(), 3);
    EXPECT_EQ(ui.navigator.depth(), 0);
    EXPECT_TRUE(ui.messages.shown.empty());
}
