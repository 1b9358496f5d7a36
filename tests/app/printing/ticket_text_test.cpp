// The text rules every ticket line goes through: folding to printable ASCII, word wrap, right
// alignment, item rows and label rows at the column limits.

#include "services/printer/ticket_builder.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

TEST(TicketTextTest, FoldingReplacesTypographicSignsAndAccentsAndDropsTheRest)
{
    const struct {
        QString input;
        QString folded;
    } cases[] = {
        {QStringLiteral("l’été “chaud” – ‘oui’ — non → fin…"), QStringLiteral("l'ete \"chaud\" - 'oui' - non - fin...")},
        {QStringLiteral("àáâäãå ÀÁÂÄÃÅ ç Ç èéêë ÈÉÊË"), QStringLiteral("aaaaaa AAAAAA c C eeee EEEE")},
        {QStringLiteral("ìíîï ÌÍÎÏ ñ Ñ òóôöõ ÒÓÔÖÕ"), QStringLiteral("iiii IIII n N ooooo OOOOO")},
        {QStringLiteral("ùúûü ÙÚÛÜ ýÿ Ý œuf Œil"), QStringLiteral("uuuu UUUU yy Y oeuf OEil")},
        // A capital Y with diaeresis, æ, the euro sign, an emoji, a non-breaking space and a tab vanish.
        {QStringLiteral("Ÿ|æ|10 €|🍔|a\u00A0b|c\td"), QStringLiteral("||10 ||ab|cd")},
        {QStringLiteral("ligne 1\r\nligne 2"), QStringLiteral("ligne 1\r\nligne 2")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicketBuilder::asciiReceipt(c.input), c.folded);

    QByteArray bytes;
    TicketBuilder::appendText(bytes, QStringLiteral("Crème brûlée 🍮 à 5 €\n"));
    EXPECT_EQ(bytes, QByteArray("Creme brulee  a 5 \n"));
}

TEST(TicketTextTest, WrapKeepsWordsWholeAndSlicesTheLongOnes)
{
    const struct {
        QString text;
        int width;
        QStringList lines;
    } cases[] = {
        {"AVENUE DU COMMERCE GOMBE", 10, {"AVENUE DU", "COMMERCE", "GOMBE"}},
        {"  un   deux\ttrois\n", 32, {"un deux trois"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10, {"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ"}},
        {"RUE ABCDEFGHIJKLMNO 12", 10, {"RUE", "ABCDEFGHIJ", "KLMNO", "12"}},
        {"ABCDE FGHIJ", 11, {"ABCDE FGHIJ"}},
        {"ABCDE FGHIJ", 10, {"ABCDE", "FGHIJ"}},
        {"", 32, {""}},
        {" \t ", 32, {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TicketBuilder::wrap(c.text, c.width), c.lines) << c.text.toStdString();
}

TEST(TicketTextTest, FitRightPadsShortTextAndNeverCuts)
{
    EXPECT_EQ(TicketBuilder::fitRight("12", 5), "   12");
    EXPECT_EQ(TicketBuilder::fitRight("12345", 5), "12345");
    EXPECT_EQ(TicketBuilder::fitRight("1234567", 5), "1234567");
}

TEST(TicketTextTest, ItemRowsFillTheLineAtEveryColumnLimit)
{
    const TicketLayout& narrow = kNarrowTicketLayout;
    const QString cocaCola = TicketBuilder::itemRow(narrow, "COCA COLA", "X2", "1 500 FC");
    EXPECT_EQ(cocaCola, "COCA COLA" + QString(6, u' ') + "X2" + QString(7, u' ') + "1 500 FC");
    EXPECT_EQ(cocaCola.size(), 32);

    // A 20-character name is cut to 13, a quantity of 1000 keeps its last three characters.
    EXPECT_EQ(TicketBuilder::itemRow(narrow, "BROCHETTES CHEVRE 20", "X1000", "7 500 FC"),
              "BROCHETTES CH 000" + QString(7, u' ') + "7 500 FC");
    // An amount one character too long for its column goes, right-aligned, on a line of its own.
    EXPECT_EQ(TicketBuilder::itemRow(narrow, "PLATEAU", "X1", "123 456 789 FC"), "PLATEAU" + QString(8, u' ') + "X1 123 456 789 FC");
    EXPECT_EQ(TicketBuilder::itemRow(narrow, "PLATEAU", "X1", "1 234 567 890 FC"),
              "PLATEAU" + QString(8, u' ') + "X1\n" + QString(16, u' ') + "1 234 567 890 FC");

    const QString wide = TicketBuilder::itemRow(kWideTicketLayout, "COCA COLA", "X12", "1 500 FC");
    EXPECT_EQ(wide.size(), 48);
    EXPECT_TRUE(wide.startsWith("COCA COLA" + QString(12, u' ') + "  X12 "));
}

TEST(TicketTextTest, PaymentRowsFillTheLineOrPutTheValueUnderneath)
{
    const TicketLayout& narrow = kNarrowTicketLayout;
    EXPECT_EQ(TicketBuilder::paymentRow(narrow, "total :", "10 500 FC"), "TOTAL :" + QString(16, u' ') + "10 500 FC");
    // Label and value one character shorter than the line: one space between them.
    EXPECT_EQ(TicketBuilder::paymentRow(narrow, "MONNAIE RENDUE :", "23 456 789,5 FC"),
              "MONNAIE RENDUE : 23 456 789,5 FC");
    // One more character and the value moves under the label, right-aligned.
    EXPECT_EQ(TicketBuilder::paymentRow(narrow, "MONNAIE RENDUE :", "123 456 789,5 FC"),
              "MONNAIE RENDUE :\n" + QString(16, u' ') + "123 456 789,5 FC");
    // The label is folded and upper-cased, the value only folded.
    EXPECT_EQ(TicketBuilder::paymentRow(narrow, "Reçu :", "5 €"), "RECU :" + QString(24, u' ') + "5 ");
}

TEST(TicketTextTest, CurrencyCodesAndLabels)
{
    EXPECT_EQ(TicketBuilder::normaliseCurrency("usd"), "USD");
    EXPECT_EQ(TicketBuilder::normaliseCurrency("CDF"), "CDF");
    EXPECT_EQ(TicketBuilder::normaliseCurrency("EUR"), "CDF");
    EXPECT_EQ(TicketBuilder::normaliseCurrency(""), "CDF");
    EXPECT_EQ(TicketBuilder::currencyLabel("Usd"), "$");
    EXPECT_EQ(TicketBuilder::currencyLabel("CDF"), "FC");
    EXPECT_EQ(TicketBuilder::currencyLabel(" USD"), "FC");
}

TEST(TicketTextTest, DateLinePadsEverythingButTheYear)
{
    EXPECT_EQ(TicketBuilder::formatNow(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 59))), "05/03/2025 09:07");
    EXPECT_EQ(TicketBuilder::formatNow(QDateTime(QDate(2025, 12, 31), QTime(23, 59))), "31/12/2025 23:59");
    EXPECT_EQ(TicketBuilder::formatNow(QDateTime(QDate(987, 1, 2), QTime(0, 0))), "02/01/987 00:00");
}

TEST(TicketTextTest, QrCommandsStoreTheFoldedLinkWithItsLength)
{
    const QByteArray commands = TicketBuilder::qrCodeCommands(QStringLiteral("https://exemple.cd/équipe"));
    const QByteArray data("https://exemple.cd/equipe");
    const QByteArray expected = QByteArray::fromHex("1D286B030031430" "6" "1D286B0300314530")
                                + QByteArray::fromHex("1D286B") + char(data.size() + 3) + char(0)
                                + QByteArray::fromHex("315030") + data + QByteArray::fromHex("1D286B0300315130");
    EXPECT_EQ(commands.toHex(' '), expected.toHex(' '));

    // 300 bytes of data: the stored length spills into the high byte.
    const QByteArray long300 = TicketBuilder::qrCodeCommands(QString(300, u'a'));
    EXPECT_EQ(static_cast<unsigned char>(long300[19]), (300 + 3) % 256);
    EXPECT_EQ(static_cast<unsigned char>(long300[20]), (300 + 3) / 256);
}
