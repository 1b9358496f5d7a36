// The activity report's text: its helpers and two whole reports written out column by column.

#include "pages/activity_formats.h"
#include "pages/activity_report.h"

#include <gtest/gtest.h>

namespace {

// Builds a summary with only the three fields the report prints for a cashier; every other field
// keeps its default.
ActivityCashierSummary cashier(const QString& name, qint64 sales, double turnover)
{
    ActivityCashierSummary summary;
    summary.caissierNom = name;
    summary.nombreVentes = sales;
    summary.totalVentes = turnover;
    return summary;
}

} // namespace

// Lines are 32 columns wide: the left text, then the right text pushed to the last column with at
// least one space between them; when not even one space fits, the right text moves to the next
// line.
TEST(ActivityReportText, TwoSidedLinesBreakWhenNoSpaceIsLeft)
{
    using activity_report::twoSided;
    // 7 + 9 = 16 characters, so 16 spaces bring the line to 32 columns.
    EXPECT_EQ(twoSided("TOTAL :", "75 500 FC"), "TOTAL :                75 500 FC");
    // 12 + 19 leaves one space; 12 + 20 leaves none and the amount moves to its own line.
    EXPECT_EQ(twoSided("  1 vente(s)", "234 567 890,50 USD"), "  1 vente(s)  234 567 890,50 USD");
    EXPECT_EQ(twoSided("  1 vente(s)", "1 234 567 890,50 US"), "  1 vente(s) 1 234 567 890,50 US");
    // The break is a bare newline: neither part is padded, and the amount starts in the first
    // column.
    EXPECT_EQ(twoSided("  1 vente(s)", "1 234 567 890,50 USD"), "  1 vente(s)\n1 234 567 890,50 USD");
}

TEST(ActivityReportText, CentredAndProductLines)
{
    using activity_report::centred;
    using activity_report::productLine;
    // centred pads only on the left, by half the free width rounded down, and adds nothing after:
    // 18 characters give (32 - 18) / 2 = 7 leading spaces.
    EXPECT_EQ(centred("RAPPORT D'ACTIVITE"), "       RAPPORT D'ACTIVITE");
    EXPECT_EQ(centred("ab c"), "              ab c");  // (32 - 4) / 2
    EXPECT_EQ(centred("abc"), "              abc");   // 14.5 rounded down
    const QString full(32, u'x');
    // A text that already fills all 32 columns gets no padding at all.
    EXPECT_EQ(centred(full), full);

    // The name is cut or padded to 27 columns and the quantity is right-aligned in the 5 after it:
    // 3 + 24 spaces, then 4 spaces and the digit.
    EXPECT_EQ(productLine("Eau", 3), "Eau                            3");
    // Only the first 27 characters of the name are kept, cut mid-word, so the quantity still ends
    // in the last column.
    EXPECT_EQ(productLine("Brochettes de chèvre grillées au feu de bois", 7), "Brochettes de chèvre grillé    7");
    EXPECT_EQ(productLine("Riz", 99999), "Riz                        99999");
    // A sixth digit is not cut: the name field stays 27 wide and the line grows past 32.
    EXPECT_EQ(productLine("Riz", 100000), "Riz                        100000"); // 33 columns
}

// quantityOf keeps integers, cuts reals toward zero, reads text only when it holds a whole number,
// and gives 0 for anything else, null included.
TEST(ActivityReportText, QuantitiesReadAsWholeNumbers)
{
    using activity_report::quantityOf;
    EXPECT_EQ(quantityOf(SqlValue(12)), 12);
    EXPECT_EQ(quantityOf(SqlValue(7.9)), 7);
    EXPECT_EQ(quantityOf(SqlValue(QStringLiteral("4"))), 4);
    EXPECT_EQ(quantityOf(SqlValue(QStringLiteral("4.5"))), 0);
    EXPECT_EQ(quantityOf(SqlValue()), 0);
}

// Amounts here are whole francs, printed with a space every three digits and no decimals; the
// start arrives as ISO text while the close is a QDateTime whose seconds are dropped.
TEST(ActivityReportText, TwoCashierReportInFrancs)
{
    activity_report::Inputs inputs;
    inputs.companyName = QStringLiteral("Snack-Bar Le Baobab Doré");
    inputs.companyAddress = QStringLiteral("12 av. du Commerce, Gombe");
    inputs.phone = QStringLiteral("+243 812 345 678");
    inputs.dateDebut = QStringLiteral("2025-03-05T08:30:00.000");
    inputs.closedAt = QDateTime(QDate(2025, 3, 5), QTime(22, 15, 42));
    inputs.currencyLabel = QStringLiteral("FC");
    inputs.figures = {.nombreVentes = 9, .chiffreAffaires = 75500, .nombreEspeces = 5, .totalEspeces = 45500,
                      .nombreCarte = 4, .totalCarte = 30000, .articlesVendus = 22};
    inputs.summaries = {cashier("Awa", 5, 48000), cashier("Jean-Baptiste", 4, 27500)};
    // Products print in the order given here, the long name cut to 27 characters.
    inputs.products = {{QStringLiteral("Coca-Cola 33cl"), SqlValue(12)},
                       {QStringLiteral("Brochettes de chèvre grillées au feu de bois"), SqlValue(7)},
                       {QStringLiteral("Eau"), SqlValue(3)}};

    // The start and close lines are centred like the title: 26 characters leave 3 spaces in front,
    // 28 leave 2. Each cashier takes two lines, the name alone, then the count and total laid out
    // by twoSided.
    const QString expected = QStringLiteral(
        "Snack-Bar Le Baobab Doré\n"
        "12 av. du Commerce, Gombe\n"
        "+243 812 345 678\n"
        "\n"
        "================================\n"
        "       RAPPORT D'ACTIVITE\n"
        "   Debut : 05/03/2025 à 08:30\n"
        "  Cloture : 05/03/2025 à 22:15\n"
        "================================\n"
        "PRODUIT                      QTE\n"
        "--------------------------------\n"
        "Coca-Cola 33cl                12\n"
        "Brochettes de chèvre grillé    7\n"
        "Eau                            3\n"
        "--------------------------------\n"
        "TICKETS :                      9\n"
        "ARTICLES :                    22\n"
        "--------------------------------\n"
        "ESPECES :              45 500 FC\n"
        "MOBILE/CARTE :         30 000 FC\n"
        "TOTAL :                75 500 FC\n"
        "================================\n"
        "PAR CAISSIER\n"
        "Awa\n"
        "  5 vente(s)           48 000 FC\n"
        "Jean-Baptiste\n"
        "  4 vente(s)           27 500 FC\n"
        "================================\n");
    EXPECT_EQ(activity_report::compose(inputs), expected);
}

// Absent name and phone, an empty address, no start date, no product, an amount that leaves no space,
// a cashier without a name.
TEST(ActivityReportText, DollarReportWithMissingParts)
{
    // The company name is never set, so the report prints a default name; the unset phone and the
    // null address each give an empty line.
    activity_report::Inputs inputs;
    inputs.companyAddress = QString();
    // The close at 01:05 keeps its leading zeros; with no start date the start line shows a dash,
    // centred by (32 - 9) / 2 = 11 spaces.
    inputs.closedAt = QDateTime(QDate(2025, 3, 6), QTime(1, 5));
    inputs.currencyLabel = QStringLiteral("USD");
    // These amounts keep their cents after a comma: ESPECES : (9 characters) plus the 20-character
    // cash amount leaves 3 spaces, the total line leaves 5.
    inputs.figures = {.nombreVentes = 2, .chiffreAffaires = 1234567890.75, .nombreEspeces = 1,
                      .totalEspeces = 1234567890.5, .nombreCarte = 1, .totalCarte = 0.25, .articlesVendus = 0};
    // Mireille's line needs 12 + 20 = 32 columns, so her amount breaks onto its own line; the
    // nameless cashier is printed under a generic label.
    inputs.summaries = {cashier("Mireille", 1, 1234567890.5), cashier("", 1, 0.25)};

    // With no product, one empty line sits between the two rules where the product rows would be.
    const QString expected = QStringLiteral(
        "BRINDOVEL\n"
        "\n"
        "\n"
        "\n"
        "================================\n"
        "       RAPPORT D'ACTIVITE\n"
        "           Debut : —\n"
        "  Cloture : 06/03/2025 à 01:05\n"
        "================================\n"
        "PRODUIT                      QTE\n"
        "--------------------------------\n"
        "\n"
        "--------------------------------\n"
        "TICKETS :                      2\n"
        "ARTICLES :                     0\n"
        "--------------------------------\n"
        "ESPECES :   1 234 567 890,50 USD\n"
        "MOBILE/CARTE :          0,25 USD\n"
        "TOTAL :     1 234 567 890,75 USD\n"
        "================================\n"
        "PAR CAISSIER\n"
        "Mireille\n"
        "  1 vente(s)\n"
        "1 234 567 890,50 USD\n"
        "Caissier\n"
        "  1 vente(s)            0,25 USD\n"
        "================================\n");
    EXPECT_EQ(activity_report::compose(inputs), expected);

    // A stored but empty company name stays empty; without cashiers the report ends after the totals.
    inputs.companyName = QString();
    // Clearing the cashiers drops their heading and rows, so the rule after the totals becomes the
    // last line.
    inputs.summaries.clear();
    const QString withoutCashiers = activity_report::compose(inputs);
    // Four newlines: the empty name, address and phone lines, then the blank line before the first
    // rule.
    EXPECT_TRUE(withoutCashiers.startsWith(QStringLiteral("\n\n\n\n====")));
    EXPECT_TRUE(withoutCashiers.endsWith(QStringLiteral("TOTAL :     1 234 567 890,75 USD\n"
                                                        "================================\n")));
}
