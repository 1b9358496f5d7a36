// The receipt's rules, read back from its bytes: headings, item lines, totals, the equivalent in the
// other currency, ticket numbers, capitals and the QR symbol.

#include "printing_samples.h"
#include "services/printer/escpos_commands.h"
#include "support/screenshot.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

// Builds the receipt bytes for the layout (narrow unless given) and reads them back at that
// layout's lineChars, so the renderer wraps at the same width the builder used; for the narrow
// layout that is 32 columns.
QStringList receiptLines(const ReceiptInputs& inputs, const TicketLayout& layout = kNarrowTicketLayout)
{
    return printedLines(TicketBuilder::buildReceipt(inputs, layout), layout.lineChars);
}

// Compares trimmed text, so centred lines match, but returns the line untrimmed. An empty string
// means no line matched, and the tests compare against QString() or an empty expected row to
// assert that a row is absent.
QString lineStartingWith(const QStringList& lines, const QString& start)
{
    for (const QString& line : lines)
        if (line.trimmed().startsWith(start))
            return line;
    return {};
}

// Looks only at text blocks; get_if skips any other kind of block. Unlike lineStartingWith it
// compares text() as given, without trimming. The returned pointer points into the document, so
// the document must outlive it; nullptr means no match.
const escpos_render::TextLine* findLine(const escpos_render::EscPosDocument& document, const QString& start)
{
    for (const auto& block : document.blocks)
        if (const auto* line = std::get_if<escpos_render::TextLine>(&block); line && line->text().startsWith(start))
            return line;
    return nullptr;
}

// The TestPlatform member is built before SetUp runs. useSampleQrLink then copies the services it
// installed, changes only the receipt QR link and installs them again, so every receipt ends with
// the kQrLink symbol.
class ReceiptTest : public ::testing::Test {
protected:
    void SetUp() override { useSampleQrLink(); }
    TestPlatform platform;
};

} // namespace

// Both a null string and a whitespace-only string must give no item rows. The heading is found by
// exact text (7+7+3+8+7 = 32 characters). The ASSERT_GE keeps heading - 1 a valid index. Expected
// order: rule, heading, rule, closing rule, then TOTAL.
TEST_F(ReceiptTest, EmptyItemsLeaveOnlyTheHeadingBetweenRules)
{
    for (const QString& items : {QString(), QStringLiteral("  \n \t ")}) {
        ReceiptInputs inputs = sale();
        inputs.itemsText = items;
        const QStringList lines = receiptLines(inputs);
        const qsizetype heading = lines.indexOf("PRODUIT" + QString(7, u' ') + "QTE" + QString(8, u' ') + "MONTANT");
        ASSERT_GE(heading, 1);
        EXPECT_EQ(lines[heading - 1], QString(32, u'-'));
        EXPECT_EQ(lines[heading + 1], QString(32, u'-'));
        EXPECT_EQ(lines[heading + 2], QString(32, u'-'));
        EXPECT_TRUE(lines[heading + 3].trimmed().startsWith("TOTAL :"));
    }
}

// Row one is trimmed, folded and upper-cased, the name cut to 13 characters and the quantity 1000
// reduced to its last three; the amount gains " FC" from the CDF main currency. A line without
// separators prints folded but not upper-cased, wrapped at 32. A fourth field is ignored, and the
// quantity gets an X prefix.
TEST_F(ReceiptTest, ItemLinesAreFoldedCapitalisedAndMalformedOnesPrintWrapped)
{
    ReceiptInputs inputs = sale();
    inputs.itemsText = QStringLiteral(" Thé à la menthe | 1000 | 12 500 \n"
                                      "Remise spéciale accordée au client fidèle du quartier\n"
                                      "Eau|3|1 500|ignoré");
    const QStringList lines = receiptLines(inputs);
    EXPECT_TRUE(lines.contains("THE A LA MENT 000" + QString(6, u' ') + "12 500 FC"));
    EXPECT_TRUE(lines.contains("Remise speciale accordee au"));
    EXPECT_TRUE(lines.contains("client fidele du quartier"));
    EXPECT_TRUE(lines.contains("EAU" + QString(12, u' ') + "X3" + QString(7, u' ') + "1 500 FC"));
}

// Shorter numbers are padded with leading zeros to five, longer ones print as given, and an empty
// number prints 00000.
TEST_F(ReceiptTest, TicketNumbersArePaddedToFiveCharacters)
{
    const struct {
        QString ticketNo;
        QString printed;
    } cases[] = {{"7", "00007"}, {"1234", "01234"}, {"12345", "12345"}, {"TKT-1A2B3C4D", "TKT-1A2B3C4D"}, {"", "00000"}};
    for (const auto& c : cases) {
        ReceiptInputs inputs = sale();
        inputs.ticketNo = c.ticketNo;
        EXPECT_TRUE(receiptLines(inputs).contains("TICKET No: " + c.printed)) << c.ticketNo.toStdString();
    }
}

// The row appears only when payment and main currency differ after normalising and the amount is
// not zero or blank. Case is ignored ("usd"), unknown codes count as francs (EUR equals CDF), and
// the amount is trimmed. The sign follows equivCurrency: "EQUIV. :" (8) + 18 spaces + "5,12 $" (6)
// = 32.
TEST_F(ReceiptTest, EquivalentRowOnlyWhenPaidInTheOtherCurrencyAndNotZero)
{
    const struct {
        QString main;
        QString payment;
        QString equivText;
        QString equivCurrency;
        QString row; // empty when absent
    } cases[] = {
        {"CDF", "USD", "5,12", "USD", "EQUIV. :" + QString(18, u' ') + "5,12 $"},
        {"CDF", "usd", " 0,60 ", "usd", "EQUIV. :" + QString(18, u' ') + "0,60 $"},
        {"USD", "CDF", "4 000", "cdf", "EQUIV. :" + QString(16, u' ') + "4 000 FC"},
        {"CDF", "CDF", "5,12", "USD", ""},
        {"USD", "usd", "4 000", "CDF", ""},
        {"EUR", "CDF", "5,12", "USD", ""}, // both count as francs
        {"CDF", "USD", "0", "USD", ""},
        {"CDF", "USD", "0.0", "USD", ""},
        {"CDF", "USD", "0.00", "USD", ""},
        {"CDF", "USD", "   ", "USD", ""},
    };
    for (const auto& c : cases) {
        ReceiptInputs inputs = sale();
        inputs.mainCurrency = c.main;
        inputs.paymentCurrency = c.payment;
        inputs.equivText = c.equivText;
        inputs.equivCurrency = c.equivCurrency;
        EXPECT_EQ(lineStartingWith(receiptLines(inputs), "EQUIV."), c.row)
            << c.main.toStdString() << " " << c.payment.toStdString() << " " << c.equivText.toStdString();
    }
}

// The main currency "usd" labels the totals and the change with $, while the received amount
// carries the payment currency's FC. With VAT on, the plain TOTAL row is replaced by HT, TVA with
// the 16 rate, and TTC; "TOTAL HT :" (10) + 15 + "10,00 $" (7) = 32.
TEST_F(ReceiptTest, TotalsWithAndWithoutVatCarryTheMainCurrency)
{
    ReceiptInputs inputs = sale();
    inputs.mainCurrency = QStringLiteral("usd");
    inputs.paymentCurrency = QStringLiteral("CDF");
    inputs.vatEnabled = true;
    inputs.subtotalText = QStringLiteral("10,00");
    inputs.vatAmountText = QStringLiteral("1,60");
    inputs.totalText = QStringLiteral("11,60");
    inputs.receivedText = QStringLiteral("30 000");
    inputs.changeText = QStringLiteral("0,40");
    const QByteArray job = TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
    const QStringList lines = printedLines(job, 32);
    EXPECT_TRUE(lines.contains("TOTAL HT :" + QString(15, u' ') + "10,00 $"));
    EXPECT_TRUE(lines.contains("TVA (16%) :" + QString(15, u' ') + "1,60 $"));
    EXPECT_TRUE(lines.contains("TOTAL TTC :" + QString(14, u' ') + "11,60 $"));
    EXPECT_TRUE(lines.contains("MONTANT RECU :" + QString(9, u' ') + "30 000 FC"));
    EXPECT_TRUE(lines.contains("MONNAIE RENDUE :" + QString(10, u' ') + "0,40 $"));
    EXPECT_EQ(lineStartingWith(lines, "TOTAL :"), QString());

    // The rendered text loses styling, so the job is parsed again to check that only the TTC line
    // is bold.
    const escpos_render::EscPosDocument document = escpos_render::parseEscPos(job, 32);
    const auto* ttc = findLine(document, "TOTAL TTC");
    ASSERT_NE(ttc, nullptr);
    EXPECT_TRUE(ttc->spans.front().bold);
    EXPECT_FALSE(findLine(document, "TOTAL HT")->spans.front().bold);
    EXPECT_FALSE(findLine(document, "MONTANT RECU")->spans.front().bold);

    // Without VAT, the single TOTAL row shows the subtotal text 10,00, not the 11,60 total text,
    // and the TVA and HT rows disappear.
    inputs.vatEnabled = false;
    const QStringList withoutVat = receiptLines(inputs);
    EXPECT_TRUE(withoutVat.contains("TOTAL :" + QString(18, u' ') + "10,00 $"));
    EXPECT_EQ(lineStartingWith(withoutVat, "TVA"), QString());
    EXPECT_EQ(lineStartingWith(withoutVat, "TOTAL HT"), QString());
}

// Each line of the title is a separate print line. The first is folded, upper-cased, bold and
// double in both directions, and the duplicate mark is double height. In the address the
// guillemets are dropped, leaving "RESIDENCE LES FLAMBOYANTS ,", and the words wrap and centre
// within 32 columns.
TEST_F(ReceiptTest, HeaderIsFoldedThenCapitalisedAndADuplicateTitlePrintsTwoLargeLines)
{
    ReceiptInputs inputs = sale();
    inputs.title = QStringLiteral("Café Étoile Naÿ\n** DUPLICATA **");
    inputs.companyAddress = QStringLiteral("Résidence « Les Flamboyants », quartier très animé");
    inputs.phone = QStringLiteral("+243 81 234 5678");
    const QByteArray job = TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
    const escpos_render::EscPosDocument document = escpos_render::parseEscPos(job, 32);

    const auto* name = findLine(document, "CAFE ETOILE NAY");
    ASSERT_NE(name, nullptr) << escpos_render::renderText(document).toStdString();
    EXPECT_TRUE(name->spans.front().bold);
    EXPECT_EQ(name->spans.front().widthScale, 2);
    EXPECT_EQ(name->spans.front().heightScale, 2);
    const auto* duplicate = findLine(document, "** DUPLICATA **");
    ASSERT_NE(duplicate, nullptr);
    EXPECT_EQ(duplicate->spans.front().heightScale, 2);

    const QStringList lines = printedLines(job, 32);
    EXPECT_TRUE(lines.contains("  RESIDENCE LES FLAMBOYANTS ,"));
    EXPECT_TRUE(lines.contains("      QUARTIER TRES ANIME"));
    EXPECT_TRUE(lines.contains("     TEL: +243 81 234 5678"));
    EXPECT_TRUE(lines.contains("DATE: 05/03/2025 09:07"));
}

// The exact prefix proves that no address or phone line sits between the title and the rule:
// reset, centre, bold, big text, title, normal text, bold off, a 32-dash rule, left alignment,
// then the ticket number.
TEST_F(ReceiptTest, MissingAddressPhoneAndLogoOnlyDropTheirLines)
{
    ReceiptInputs inputs = sale();
    inputs.companyAddress.clear();
    inputs.phone.clear();
    const QByteArray job = TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
    const QByteArray start = escpos::reset.toByteArray() + escpos::alignCenter.toByteArray() + escpos::boldOn.toByteArray()
                             + escpos::bigText.toByteArray() + "SNACK LE PALMIER\n" + escpos::normalText.toByteArray()
                             + escpos::boldOff.toByteArray() + QByteArray(32, '-') + "\n" + escpos::alignLeft.toByteArray()
                             + "TICKET No: TKT-1A2B3C4D\n";
    EXPECT_TRUE(job.startsWith(start)) << job.left(start.size() + 8).toHex(' ').toStdString();

    // A one-byte-wide, one-row raster. It must come right after reset (1B40) and centring
    // (1B6101), followed by a newline, before the bold title.
    inputs.logo = QByteArray::fromHex("1D7630000100010080");
    const QByteArray withLogo = TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
    EXPECT_TRUE(withLogo.startsWith(QByteArray::fromHex("1B401B6101") + *inputs.logo + "\n" + escpos::boldOn.toByteArray()));
}

// On the wide layout the job must end with exactly these bytes: the QR commands for kQrLink, the
// thanks lines, three feeds, then the cut. The renderer shows the symbol as a tag centred in 48
// columns, and every rule is 48 dashes wide.
TEST_F(ReceiptTest, FooterCarriesTheQrSymbolOfTheReceiptLinkAndEndsWithACut)
{
    const QByteArray job = TicketBuilder::buildReceipt(sale(), kWideTicketLayout);
    const QByteArray tail = "SCANNEZ POUR EN SAVOIR PLUS\n\n" + TicketBuilder::qrCodeCommands(kQrLink) + "\n"
                            + "MERCI POUR VOTRE VISITE\nA TRES BIENTOT !\n\n\n" + escpos::cutPaper.toByteArray();
    EXPECT_TRUE(job.endsWith(tail));
    const QStringList lines = printedLines(job, 48);
    EXPECT_TRUE(lines.contains("            DECOUVREZ BRINDOVEL POS"));
    const QString qrTag = QString("[QR: %1]").arg(kQrLink);
    EXPECT_TRUE(lines.contains(QString((48 - qrTag.size()) / 2, u' ') + qrTag));
    EXPECT_TRUE(lines.contains(QString(48, u'-')));
    EXPECT_FALSE(lines.contains(QString(32, u'-')));
}

// The shop's name prints double width, half as many characters to the line: a long name breaks
// between words, as the address does, never inside one; the rest of the ticket is byte for byte the
// ticket of a short name.
TEST_F(ReceiptTest, ALongShopNameBreaksBetweenWordsOnTheDoubleWidthLines)
{
    // The layout is held by reference because the cases use the shared kNarrowTicketLayout and
    // kWideTicketLayout objects.
    struct Case {
        const char* title;
        const TicketLayout& layout;
        QStringList expected;
    };
    const Case cases[] = {
        {"Snack-Bar Le Baobab Doré", kNarrowTicketLayout, {"SNACK-BAR LE", "BAOBAB DORE"}},
        {"Alimentation Générale Les Trois Frères", kWideTicketLayout, {"ALIMENTATION GENERALE", "LES TROIS FRERES"}},
        {"Snack-Bar Le Baobab Doré\n** DUPLICATA **", kNarrowTicketLayout, {"SNACK-BAR LE", "BAOBAB DORE", "** DUPLICATA **"}},
        // One word longer than the line has nowhere to break: it is cut as the printer would.
        {"Établissements-Kabongo-Mutombo", kNarrowTicketLayout, {"ETABLISSEMENTS-K", "ABONGO-MUTOMBO"}},
        // A name that fits keeps its spacing as typed.
        {"Chez  Mama", kNarrowTicketLayout, {"CHEZ  MAMA"}},
    };
    // Only double-width lines are collected, which on this receipt are the title lines. They are
    // trimmed because centring pads them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ReceiptInputs inputs = sale();
        inputs.title = QString::fromUtf8(c.title);
        const QByteArray job = TicketBuilder::buildReceipt(inputs, c.layout);
        const escpos_render::EscPosDocument document = escpos_render::parseEscPos(job, c.layout.lineChars);
        QStringList large;
        for (const auto& block : document.blocks)
            if (const auto* line = std::get_if<escpos_render::TextLine>(&block); line && !line->spans.empty() && line->spans.front().widthScale == 2)
                large.append(line->text().trimmed());
        EXPECT_EQ(large, c.expected);

        // A one-letter title is the reference. Both jobs are compared from the first normal-text
        // command, which follows the title, so the rest of the ticket must match byte for byte.
        ReceiptInputs shortName = inputs;
        shortName.title = QStringLiteral("X");
        const QByteArray reference = TicketBuilder::buildReceipt(shortName, c.layout);
        const QByteArray afterTitle = escpos::normalText.toByteArray();
        EXPECT_EQ(job.mid(job.indexOf(afterTitle)), reference.mid(reference.indexOf(afterTitle)));
        // Only the first two cases, one per paper width, are also saved as screenshots.
        if (&c == &cases[0] || &c == &cases[1])
            screenshots::saveJob(job, &c == &cases[0] ? "receipt_long_name_58" : "receipt_long_name_80");
    }
}
