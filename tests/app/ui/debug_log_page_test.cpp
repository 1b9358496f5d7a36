// The diagnostic log screen: empty text, newest first, copy and clear.

#include "pages/debug_log_page.h"
#include "pages/debug_log_page_state.h"
#include "services/debug_log_service.h"
#include "support/test_platform.h"
#include "support/test_ui.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Pushes a fresh log page through the test navigator, shows it and waits up to a second for its
// state to finish loading before any check.
struct Screen {
    Screen()
    {
        ui.navigator.push(page);
        page->resize(1000, 700);
        page->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->state().isLoading(); }, 1000));
    }
    QToolButton* copy() const { return page->findChild<QToolButton*>("copyAllButton"); }
    QToolButton* clear() const { return page->findChild<QToolButton*>("clearButton"); }
    QLabel* emptyText() const { return page->findChild<QLabel*>("emptyText"); }

    TestUi ui;
    // Members are built in declaration order before the constructor body runs, so the test UI
    // exists and the page has been created when it is pushed.
    DebugLogPage* page = new DebugLogPage;
};

} // namespace

TEST(DebugLogPageTest, EmptyLogShowsTheThreeLineTextAndDisablesBothActions)
{
    // The platform is made before the screen, so the page reads a log with no entries.
    TestPlatform platform;
    Screen screen;
    EXPECT_TRUE(screen.emptyText()->isVisible());
    EXPECT_EQ(screen.emptyText()->text(), "Aucune entrée pour l'instant.\nCe journal se remplit automatiquement\n"
                                          "pendant l'utilisation de l'app.");
    // With no entries there is nothing to copy or clear, so both tool buttons are disabled while
    // their tooltips stay set.
    EXPECT_FALSE(screen.copy()->isEnabled());
    EXPECT_FALSE(screen.clear()->isEnabled());
    EXPECT_EQ(screen.copy()->toolTip(), "Tout copier");
    EXPECT_EQ(screen.clear()->toolTip(), "Vider");
}

TEST(DebugLogPageTest, CopyPutsTheNewestEntryFirstThenClearEmptiesWithoutAsking)
{
    TestPlatform platform;
    // Each entry is logged one second after the previous one on the test clock, so the stamps are
    // consecutive seconds.
    for (const char* message : {"premier", "deuxième", "<b>troisième</b>"}) {
        DebugLogService::log(message);
        platform.clock().advance(1000);
    }
    Screen screen;
    const QList<QLabel*> rows = screen.page->findChildren<QLabel*>("logEntry");
    ASSERT_EQ(rows.size(), 3);
    // Rows are listed newest first with a bracketed stamp, and the markup shows as literal text
    // because the label uses the plain format.
    EXPECT_EQ(rows.first()->text(), "[05/03 09:07:05] <b>troisième</b>");
    EXPECT_EQ(rows.first()->textFormat(), Qt::PlainText);
    ASSERT_TRUE(screen.copy()->isEnabled());

    QTest::mouseClick(screen.copy(), Qt::LeftButton);
    // Copying joins all entries newest first, with one newline between them and none at the end,
    // and then confirms with a message.
    EXPECT_EQ(platform.clipboard().text(), "[05/03 09:07:05] <b>troisième</b>\n[05/03 09:07:04] deuxième\n"
                                           "[05/03 09:07:03] premier");
    EXPECT_EQ(screen.ui.messages.lastText(), "Journal copié dans le presse-papiers");

    QTest::mouseClick(screen.clear(), Qt::LeftButton);
    // Clearing asks for no confirmation: no dialog is recorded, the log is empty at once and the
    // page returns to its empty state.
    EXPECT_TRUE(screen.ui.dialogs.confirmations.empty());
    EXPECT_TRUE(DebugLogService::getLogs().isEmpty());
    EXPECT_TRUE(screen.emptyText()->isVisible());
    EXPECT_FALSE(screen.clear()->isEnabled());
}

// Clearing writes the preferences; a disk that refuses must end as a message, not as an exception
// thrown out of the button's slot (which ends the process).
TEST(DebugLogPageTest, AClearTheDiskRefusesIsReportedAndTheScreenStays)
{
    TestPlatform platform;
    DebugLogService::log("à garder");
    Screen screen;
    ASSERT_TRUE(screen.clear()->isEnabled());
    // From now on the preferences file cannot be replaced: a folder stands where it should be.
    QFile::remove(platform.preferencesPath());
    // With a folder standing at the preferences path, the next save of the preferences fails.
    QDir().mkpath(platform.preferencesPath());

    ::testing::internal::CaptureStdout();
    QTest::mouseClick(screen.clear(), Qt::LeftButton);
    // Standard output is captured because the failure is also printed to the console, prefixed
    // with the clear's label.
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
    EXPECT_EQ(screen.ui.messages.lastText(), "Impossible d'enregistrer les préférences de l'application.");
    EXPECT_TRUE(console.contains("❌ Vidage du journal : Impossible d'enregistrer les préférences")) << console.toStdString();
    // The failed save leaves the single entry in place.
    EXPECT_EQ(DebugLogService::getLogs().size(), 1) << "nothing was cleared";
}
