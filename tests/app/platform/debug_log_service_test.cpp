// The diagnostic log: stamped entries, the 150-entry cap, and clearing.

#include "services/debug_log_service.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

TEST(DebugLogServiceTest, EntriesAreStampedWithDayMonthAndTimeOnly)
{
    TestPlatform platform;
    // The clock is fixed to a known moment so the stamp is predictable: day and month come before
    // the time, and no year appears.
    platform.clock().set(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)));
    DebugLogService::log("Connexion réussie");
    // Reading back after a reopen shows the entry comes from the stored preferences, not only from
    // memory.
    platform.reopenPreferences();
    EXPECT_EQ(DebugLogService::getLogs(), QStringList{"[05/03 09:07:03] Connexion réussie"});
}

TEST(DebugLogServiceTest, The151stEntryDropsTheOldest)
{
    TestPlatform platform;
    // Writing 151 entries is one over the cap, so only the first is dropped and entries 2 through
    // 151 stay in order.
    for (int i = 1; i <= 151; ++i)
        DebugLogService::log(QStringLiteral("entrée %1").arg(i));
    const QStringList entries = DebugLogService::getLogs();
    ASSERT_EQ(entries.size(), 150);
    EXPECT_TRUE(entries.first().endsWith("entrée 2"));
    EXPECT_TRUE(entries.last().endsWith("entrée 151"));
}

TEST(DebugLogServiceTest, ClearRemovesTheKey)
{
    TestPlatform platform;
    DebugLogService::log("x");
    DebugLogService::clear();
    // Clearing removes the key itself rather than leaving an empty list stored under it.
    EXPECT_FALSE(platform.preferences().contains("debug_log_entries"));
    EXPECT_TRUE(DebugLogService::getLogs().isEmpty());
}
