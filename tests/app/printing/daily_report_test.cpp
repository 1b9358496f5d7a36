// The text report's styling: the title, the "RAPPORT DU JOUR" heading and the alignment of every
// other line, chosen from its content.

#include "printing_samples.h"
#include "services/printer/escpos_commands.h"

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

// Returns the second block of the parsed job, which each case expects to be the only text line
// after the title. at() throws std::out_of_range if there are fewer than two blocks, and std::get
// throws std::bad_variant_access if that block is not a TextLine.
const escpos_render::TextLine& onlyLineAfterTitle(const escpos_render::EscPosDocument& document)
{
    return std::get<escpos_render::TextLine>(document.blocks.at(1));
}

} // namespace

// The cases show the alignment rule. A line that starts with a date is centred even when it holds
// ":". Otherwise a line with ":" goes left, a line of ten characters or fewer goes left, and
// anything longer is centred. For example, "ABCDEFGHIJ" has ten characters and goes left, while
// "ABCDEFGHIJK" has eleven and is centred.
TEST(DailyReportTest, LinesAreAlignedByWhatTheySay)
{
    using escpos_render::Alignment;
    const struct {
        QString line;
        Alignment alignment;
    } cases[] = {
        {"12/03/2025 18:40", Alignment::Center},
        {"12/03/2025", Alignment::Center},
        {"243812345678", Alignment::Center},
        {"+33 1 23 45 67 89", Alignment::Center},
        {"NOMBRE DE TICKETS :           12", Alignment::Left},
        {"TOTAL :", Alignment::Left},
        {"Merci", Alignment::Left},
        {"ABCDEFGHIJ", Alignment::Left},
        {"ABCDEFGHIJK", Alignment::Center},
        {QString(32, u'='), Alignment::Center},
        {QString(32, u'-'), Alignment::Center},
        {"CHIFFRE D'AFFAIRES", Alignment::Center},
        {"Coca Cola x 14", Alignment::Center},
        {"1/03/2025 18:40", Alignment::Left},    // not a date at the start, but it holds ":"
        {"12-03-2025 matin", Alignment::Center}, // not a date either
    };
    for (const auto& c : cases) {
        // Each line comes after a "Titre" first line and is padded with two spaces on each side.
        // The expected text has no padding, so the line is trimmed before its alignment is chosen.
        const QByteArray job = TicketBuilder::buildDailyReport(std::nullopt, "Titre\n  " + c.line + "  ");
        const escpos_render::EscPosDocument document = escpos_render::parseEscPos(job, 32);
        const escpos_render::TextLine& line = onlyLineAfterTitle(document);
        EXPECT_EQ(line.text(), c.line);
        EXPECT_EQ(line.alignment, c.alignment) << c.line.toStdString();
        // Body lines keep normal weight and height whatever their alignment; only the title and
        // the heading are styled.
        EXPECT_FALSE(line.spans.front().bold);
        EXPECT_EQ(line.spans.front().heightScale, 1);
    }
}

// Each blank or space-only line before the title becomes a bare "\n" under centre alignment, so
// the two leading lines give "\n\n". The title is trimmed and upper-cased before its accents are
// folded. As the expected bytes show, "é" becomes "E" while "ÿ" is lost, so "Snack Naÿ été" prints
// as "SNACK NA ETE".
TEST(DailyReportTest, BlankLinesBeforeTheTitleFeedAndTheTitleIsCapitalisedBeforeFolding)
{
    const QByteArray job = TicketBuilder::buildDailyReport(std::nullopt, "\n   \n  Snack Naÿ été  \nfin");
    const QByteArray expected = escpos::reset.toByteArray() + escpos::alignCenter.toByteArray() + "\n\n"
                                + escpos::alignCenter.toByteArray() + escpos::boldOn.toByteArray()
                                + escpos::bigText.toByteArray() + "SNACK NA ETE\n" + escpos::normalText.toByteArray()
                                + escpos::boldOff.toByteArray() + escpos::alignLeft.toByteArray() + "fin\n" + "\n\n\n"
                                + escpos::cutPaper.toByteArray();
    // Comparing hex dumps makes a failure show readable byte values, not raw control codes.
    EXPECT_EQ(job.toHex(' '), expected.toHex(' '));
}

TEST(DailyReportTest, DailyHeadingIsBoldAndDoubleHeightWithoutCapitals)
{
    // The logo bytes go right after reset and centre alignment and are followed by one newline.
    // The title comes after them.
    const QByteArray job = TicketBuilder::buildDailyReport(
        QByteArray::fromHex("1D7630000100010080"),
        "Titre\n== RAPPORT DU JOUR été ==\nRapport du jour : 3\nRAPPORT DU JOUR");
    const QByteArray expectedStart = escpos::reset.toByteArray() + escpos::alignCenter.toByteArray()
                                     + QByteArray::fromHex("1D7630000100010080") + "\n";
    EXPECT_TRUE(job.startsWith(expectedStart));
    // The heading uses double height, not the title's big text. Its accents are folded ("été" to
    // "ete"), but its case and its "==" decorations are kept as written.
    const QByteArray heading = escpos::alignCenter.toByteArray() + escpos::boldOn.toByteArray()
                               + escpos::doubleHeight.toByteArray() + "== RAPPORT DU JOUR ete ==\n"
                               + escpos::normalText.toByteArray() + escpos::boldOff.toByteArray();
    EXPECT_TRUE(job.contains(heading));
    // Only the exact capitals make the heading; the last line is a heading again, not a second title.
    EXPECT_TRUE(job.contains(escpos::alignLeft.toByteArray() + "Rapport du jour : 3\n"));
    // The last line is the bare heading again: it is preceded by double height, not by the big
    // text of a title.
    EXPECT_TRUE(job.contains(escpos::doubleHeight.toByteArray() + "RAPPORT DU JOUR\n"));
}

TEST(DailyReportTest, AnEmptyReportIsOnlyFeedAndCut)
{
    // Even with no text, the job has reset, centre alignment and one newline, followed by the
    // usual three feeds and the cut.
    EXPECT_EQ(TicketBuilder::buildDailyReport(std::nullopt, ""),
              escpos::reset.toByteArray() + escpos::alignCenter.toByteArray() + "\n" + "\n\n\n"
                  + escpos::cutPaper.toByteArray());
}
