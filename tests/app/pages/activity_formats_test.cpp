// Amounts and dates as the activity screens write them, and the typed amount as the closure reads it.

#include "pages/activity_formats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace activity_formats;

// Each row checks one rule of closureMoney: spaces group thousands, the label "USD" gets two
// decimals after a comma while "FC" rounds to a whole number (250.5 becomes 251), the plus flag
// prefixes "+" only on a non-zero positive result, and NaN prints as zero.
TEST(ActivityFormats, ClosureMoneyGroupsDigitsAndKeepsTheSign)
{
    struct Case {
        double amount;
        const char* label;
        bool plus;
        const char* expected;
    };
    const Case cases[] = {
        {1234567, "FC", false, "1 234 567 FC"},
        {1234.5, "USD", false, "1 234,50 USD"},
        {999, "FC", false, "999 FC"},
        {1000, "FC", false, "1 000 FC"},
        {250.5, "FC", false, "251 FC"},
        {-1234.4, "FC", false, "-1 234 FC"},
        {-0.4, "FC", false, "0 FC"},             // rounds to nothing: no sign
        {-1500, "FC", true, "-1 500 FC"},
        {250.5, "USD", true, "+250,50 USD"},
        {0, "USD", true, "0,00 USD"},
        {0.005, "USD", true, "+0,01 USD"},
        {std::numeric_limits<double>::quiet_NaN(), "FC", false, "0 FC"},
    };
    // Streaming the amount names the failing row, since every row runs under the same assertion.
    for (const Case& c : cases)
        EXPECT_EQ(closureMoney(c.amount, c.label, c.plus), QString::fromUtf8(c.expected)) << c.amount;
}

// historyMoney takes a currency code in any letter case; only "usd" keeps decimals, and CDF, cdf
// and XAF all print as FC with halves rounded away from zero (1234.5 gives 1 235, -1234.5 gives -1
// 235).
TEST(ActivityFormats, HistoryMoneyIsTheScreenMoneyOfTheClosure)
{
    EXPECT_EQ(historyMoney(1234.5, "CDF"), "1 235 FC");
    EXPECT_EQ(historyMoney(-1234.5, "cdf"), "-1 235 FC");
    EXPECT_EQ(historyMoney(-0.4, "CDF"), "0 FC");
    EXPECT_EQ(historyMoney(1234.5, "usd"), "1 234,50 USD");
    EXPECT_EQ(historyMoney(1234567, "XAF"), "1 234 567 FC");
    EXPECT_EQ(historyMoney(120640, "CDF"), closureMoney(120640, "FC"));
}

TEST(ActivityFormats, DatesInLocalTime)
{
    // A time with no zone is read as local time and printed as day/month/year à hour:minute, with
    // the fraction of a second dropped.
    EXPECT_EQ(closureDateTime(QStringLiteral("2025-03-12T08:05:09.123456")), QStringLiteral("12/03/2025 à 08:05"));
    const QDateTime utc(QDate(2025, 3, 12), QTime(17, 40), Qt::UTC);
    // A trailing Z is read as UTC, so the test compares against the converted QDateTime to hold in
    // any time zone.
    EXPECT_EQ(closureDateTime(QStringLiteral("2025-03-12T17:40:00Z")), closureDateTime(utc.toLocalTime()));
    EXPECT_EQ(closureDateTime(std::nullopt), QStringLiteral("—"));
    // An absent or empty value prints a dash, and text that is not a date comes back unchanged.
    EXPECT_EQ(closureDateTime(QString()), QStringLiteral("—"));
    EXPECT_EQ(closureDateTime(QStringLiteral("hier soir")), QStringLiteral("hier soir"));

    EXPECT_EQ(historyDate(QStringLiteral("2025-01-02T23:59:00.000")), QStringLiteral("02/01/2025 à 23:59"));
    // Seconds are cut, never rounded into the next minute or the next day.
    EXPECT_EQ(historyDate(QStringLiteral("2025-01-02T23:59:59.999999")), QStringLiteral("02/01/2025 à 23:59"));
    // Truncation also keeps the last second of the year in that year.
    EXPECT_EQ(closureDateTime(QStringLiteral("2025-12-31T23:59:59.9996")), QStringLiteral("31/12/2025 à 23:59"));
    // historyDate shows "Date inconnue" instead of echoing text it cannot read.
    EXPECT_EQ(historyDate(std::nullopt), QStringLiteral("Date inconnue"));
    EXPECT_EQ(historyDate(QStringLiteral("hier soir")), QStringLiteral("Date inconnue"));
}

TEST(ActivityFormats, TypedAmounts)
{
    EXPECT_EQ(parseAmount(QStringLiteral(" 1 200 000 ")), 1200000);
    // A comma is read as the decimal separator.
    EXPECT_EQ(parseAmount(QStringLiteral("1200000,50")), 1200000.5);
    EXPECT_EQ(parseAmount(QString::fromUtf8("1\u00a0200")), 1200); // a pasted non-breaking space
    // Several dots are refused, though the round trip below shows one dot is accepted.
    EXPECT_EQ(parseAmount(QStringLiteral("1.200.000")), std::nullopt);
    EXPECT_EQ(parseAmount(QStringLiteral("12 FC")), std::nullopt);
    EXPECT_EQ(parseAmount(QString()), std::nullopt);
    EXPECT_EQ(parseAmount(QStringLiteral("-5")), -5);

    // plainNumberText writes a dot and at least one decimal, with as many digits as it takes to
    // read the same double back.
    EXPECT_EQ(plainNumberText(1200000), QStringLiteral("1200000.0"));
    EXPECT_EQ(plainNumberText(1200000.5), QStringLiteral("1200000.5"));
    EXPECT_EQ(plainNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    // parseAmount must read back what plainNumberText writes.
    EXPECT_EQ(parseAmount(plainNumberText(1234.56)), 1234.56);
}
