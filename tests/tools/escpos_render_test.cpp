// escpos-render reads a job back as the printer would print it, and never trips over bytes it does
// not know or a job cut short.

#include "escpos_document.h"
#include "escpos_png.h"
#include "escpos_text.h"
#include "services/printer/ticket_builder.h"
#include "support/qt_printers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace escpos_render;

namespace {

const TextLine& lineAt(const EscPosDocument& document, size_t index)
{
    // at() throws past the end and std::get throws on another block kind, so a wrong layout fails
    // the test instead of reading a wrong block.
    return std::get<TextLine>(document.blocks.at(index));
}

} // namespace

TEST(EscPosRenderTest, TextKeepsItsStyleAlignmentAndWrapsAtThePaperWidth)
{
    const QByteArray job = QByteArray::fromHex("1B40 1B6101 1B4501 1D2111") + "AB\n"
                           + QByteArray::fromHex("1D2100 1B4500 1B6102") + "droite\n"
                           + QByteArray::fromHex("1B6100") + QByteArray(40, 'x') + "\n"
                           + QByteArray::fromHex("1D2101") + "haut\n";
    const EscPosDocument document = parseEscPos(job, 32);
    // Five blocks from four lines: the 40 x's wrap at 32 columns into lines of 32 and 8.
    ASSERT_EQ(document.blocks.size(), 5u);
    const TextLine& title = lineAt(document, 0);
    EXPECT_EQ(title.text(), "AB");
    EXPECT_EQ(title.alignment, Alignment::Center);
    EXPECT_TRUE(title.spans.front().bold);
    EXPECT_EQ(title.spans.front().widthScale, 2);
    // Two characters at width scale 2 take 4 columns.
    EXPECT_EQ(title.columns(), 4);
    EXPECT_EQ(lineAt(document, 1).alignment, Alignment::Right);
    EXPECT_FALSE(lineAt(document, 1).spans.front().bold);
    EXPECT_EQ(lineAt(document, 2).text(), QString(32, u'x'));
    EXPECT_EQ(lineAt(document, 3).text(), QString(8, u'x'));
    EXPECT_EQ(lineAt(document, 4).heightScale, 2);
    EXPECT_EQ(lineAt(document, 4).spans.front().widthScale, 1);
    EXPECT_TRUE(document.notes.isEmpty());

    // On 32 columns, AB takes 4, leaving 28 to split, so 14 spaces; droite takes 6 and is pushed
    // right by 26.
    EXPECT_EQ(renderText(document).split(u'\n').mid(0, 2), QStringList({QString(14, u' ') + "AB", QString(26, u' ') + "droite"}));
}

TEST(EscPosRenderTest, RastersQrSymbolsAndCutsAreRead)
{
    const QByteArray job = QByteArray::fromHex("1B6101 1D76300002000200 F00F 0000") + "\n"
                           + TicketBuilder::qrCodeCommands("https://exemple.cd") + QByteArray::fromHex("1D564200");
    const EscPosDocument document = parseEscPos(job, 48);
    // Four blocks: the raster, the empty line after it, the QR symbol and the cut.
    ASSERT_EQ(document.blocks.size(), 4u);
    const auto& image = std::get<BitImage>(document.blocks[0]);
    EXPECT_EQ(image.width, 16);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.alignment, Alignment::Center);
    EXPECT_TRUE(image.black(0, 0));
    EXPECT_FALSE(image.black(4, 0));
    EXPECT_TRUE(image.black(15, 0));
    EXPECT_FALSE(image.black(0, 1));
    const auto& symbol = std::get<QrSymbol>(document.blocks[2]);
    EXPECT_EQ(symbol.data, "https://exemple.cd");
    EXPECT_EQ(symbol.moduleDots, 6);
    EXPECT_EQ(symbol.errorLevel, 'L');
    EXPECT_TRUE(std::get<PaperCut>(document.blocks[3]).partial);

    // The image label is 14 characters, so (48 - 14) / 2 = 17 spaces; the QR label is 24, so 12.
    EXPECT_EQ(renderText(document), QString(17, u' ') + "[image 16 x 2]\n\n" + QString(12, u' ')
                                        + "[QR: https://exemple.cd]\n[cut]\n");
    const QImage drawn = renderImage(document);
    // 48 columns of 12 pixels give 576, plus 16 on each side: 608.
    EXPECT_EQ(drawn.width(), 48 * 12 + 32);
    // The raster's first dot, centred on 576 dots after the 16-dot margin.
    EXPECT_EQ(drawn.pixel(16 + 280, 16), qRgb(0, 0, 0));
    // Four dots further along the first row the raster is white, as black(4, 0) is false.
    EXPECT_EQ(drawn.pixel(16 + 284, 16), qRgb(255, 255, 255));
}

TEST(EscPosRenderTest, UnknownCommandsAreSkippedAndTheRestStillPrints)
{
    const QByteArray job = QByteArray::fromHex("1B7A 1D7A 1C7A 1B7430 1D4203 1C2E 10 0401") + "OK\n";
    const EscPosDocument document = parseEscPos(job, 32);
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_EQ(lineAt(document, 0).text(), "OK");
    // Only the text OK becomes a block; the skipped commands leave three notes instead.
    EXPECT_EQ(document.notes.size(), 3);
}

TEST(EscPosRenderTest, AJobCutShortEndsTheReadingWithoutGoingPastItsEnd)
{
    const QByteArray before = "avant\n";
    const QByteArray cutShort[] = {
        QByteArray::fromHex("1D763000FFFFFFFF 0102 03"), // a raster announcing far more dots than sent
        QByteArray::fromHex("1D286BFFFF 3150 30 41"),     // a QR store announcing 65,535 bytes
        QByteArray::fromHex("1D7630"),                    // a header cut in the middle
        QByteArray::fromHex("1B"),
        QByteArray::fromHex("1D5642"),
        QByteArray::fromHex("1D6B04 414243"),             // a barcode without its end
    };
    // Each tail must leave the line before it whole and end the reading with a note.
    for (const QByteArray& tail : cutShort) {
        const EscPosDocument document = parseEscPos(before + tail, 32);
        ASSERT_EQ(document.blocks.size(), 1u) << tail.toHex().toStdString();
        EXPECT_EQ(lineAt(document, 0).text(), "avant");
        ASSERT_FALSE(document.notes.isEmpty());
        EXPECT_TRUE(document.notes.last().startsWith("job ends inside")) << document.notes.last().toStdString();
    }
}

TEST(EscPosRenderTest, RandomBytesNeverCrashTheReaderOrTheDrawing)
{
    // A fixed seed makes every run walk the same 500 jobs, so a crash can be replayed.
    QRandomGenerator random(20250305);
    for (int round = 0; round < 500; ++round) {
        QByteArray job(random.bounded(1, 300), '\0');
        for (char& byte : job) {
            // Plenty of command prefixes, so that the command paths are walked.
            const quint32 pick = random.bounded(8);
            // Picks 0 to 2 of 8 give a command prefix, so about 3 bytes in 8 are one; the rest are
            // any byte.
            byte = static_cast<char>(pick == 0 ? 0x1B : pick == 1 ? 0x1D : pick == 2 ? 0x1C : random.bounded(256));
        }
        const EscPosDocument document = parseEscPos(job, 32);
        // The results are dropped: the test passes as long as nothing crashes.
        renderText(document);
        renderImage(document);
    }
}
