// Whole tickets compared byte for byte with files reviewed once by eye (rendered with escpos-render).
// After a deliberate change of a ticket, BRINDOVEL_UPDATE_GOLDEN=1 rewrites the files; look at them
// again before committing them.

#include "printing_samples.h"
#include "services/printer_utils.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

// A round badge with a bar under it, drawn dot by dot so that the bytes never depend on a painter.
QString writeSampleLogo(const QString& folder)
{
    // The canvas is filled with fully transparent white, so only the pixels set below carry ink.
    QImage logo(400, 200, QImage::Format_ARGB32);
    logo.fill(qRgba(255, 255, 255, 0));
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            const int dx = x - 200;
            const int dy = y - 80;
            const int distance = dx * dx + dy * dy;
            // The condition sets three shapes. The first is a ring between radius 50 and 70 around
            // (200, 80); the second is a solid disc of radius 30 at the same centre; the third is
            // a bar over x 61 to 339 on rows 171 to 184. For example, (200, 10) gives dy -70 and a
            // distance of 4900, which is not below 4900, so that pixel stays blank just outside
            // the ring.
            if ((distance < 70 * 70 && distance > 50 * 50) || (distance < 30 * 30) || (y > 170 && y < 185 && x > 60 && x < 340))
                logo.setPixel(x, y, qRgba(20, 20, 20, 255));
        }
    }
    const QString path = QDir(folder).filePath("logo.png");
    // The PNG lands in the given folder, and the returned path is later fed to generateLogoBytes.
    logo.save(path);
    return path;
}

// This turns a plain sale into a VAT receipt paid in USD. The amounts are display text, not
// numbers, and they agree with each other: a subtotal of 10 500 plus 1 680 of VAT gives the 12 180
// total.
ReceiptInputs withVatPaidInDollars(ReceiptInputs inputs)
{
    inputs.vatEnabled = true;
    inputs.subtotalText = QStringLiteral("10 500");
    inputs.vatAmountText = QStringLiteral("1 680");
    inputs.totalText = QStringLiteral("12 180");
    inputs.paymentCurrency = QStringLiteral("USD");
    inputs.receivedText = QStringLiteral("10");
    inputs.changeText = QStringLiteral("12 820");
    inputs.equivText = QStringLiteral("5,12");
    return inputs;
}

// Pairs a file name under GOLDEN_DIR with the builder that must reproduce it. The build is held in
// a function so that it runs inside the test loop, after the QR link has been set.
struct GoldenTicket {
    const char* file;
    std::function<QByteArray()> build;
};

std::vector<GoldenTicket> goldenTickets(const QString& logoPath)
{
    return {
        {"receipt_58_cash.bin", [] { return TicketBuilder::buildReceipt(sale(), kNarrowTicketLayout); }},
        {"receipt_58_vat_equivalent.bin",
         [] { return TicketBuilder::buildReceipt(withVatPaidInDollars(sale()), kNarrowTicketLayout); }},
        {"receipt_80_dollars.bin",
         [] {
             ReceiptInputs inputs = sale();
             // Lower-case codes are handed straight to the builder, so this file records how the
             // builder itself prints them. Upper-casing belongs to PrinterService, as
             // printer_service_test shows.
             inputs.mainCurrency = inputs.paymentCurrency = QStringLiteral("usd");
             inputs.equivCurrency = QStringLiteral("cdf");
             inputs.itemsText = QStringLiteral("Coca Cola|2|2,40\nBrochettes de chèvre|1|6,00");
             inputs.subtotalText = inputs.totalText = QStringLiteral("8,40");
             inputs.receivedText = QStringLiteral("10,00");
             inputs.changeText = QStringLiteral("1,60");
             inputs.equivText = QStringLiteral("4 000");
             return TicketBuilder::buildReceipt(inputs, kWideTicketLayout);
         }},
        {"receipt_80_vat_equivalent_logo.bin",
         [logoPath] {
             ReceiptInputs inputs = withVatPaidInDollars(sale());
             // The logo is rendered 450 dots wide, the logo width the service picks for 80 mm
             // paper.
             inputs.logo = generateLogoBytes(logoPath, 450);
             return TicketBuilder::buildReceipt(inputs, kWideTicketLayout);
         }},
        {"duplicate_58.bin",
         [] {
             ReceiptInputs inputs = sale();
             // This is a two-line title whose second line marks the copy.
             inputs.title = QStringLiteral("Snack Le Palmier\n** DUPLICATA **");
             inputs.ticketNo = QStringLiteral("TKT-9F8E7D6C");
             return TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
         }},
        {"table_order_58.bin",
         [] {
             ReceiptInputs inputs = sale();
             // A table order carries "-" in place of the received and change amounts and "0" as
             // the equivalent. It shows the order name where the ticket number goes.
             inputs.changeText = QStringLiteral("-");
             inputs.receivedText = QStringLiteral("-");
             inputs.equivText = QStringLiteral("0");
             inputs.ticketNo = QStringLiteral("COMMANDE T5");
             return TicketBuilder::buildReceipt(inputs, kNarrowTicketLayout);
         }},
        {"daily_report.bin",
         [] {
             // The report text combines a title, the heading, a date, digits, "=" and "-" rules,
             // product lines and ":" totals. Together they cover every alignment case in
             // daily_report_test.
             const QString report = QStringLiteral(
                 "Snack Le Palmier\n"
                 "RAPPORT DU JOUR\n"
                 "12/03/2025 18:40\n"
                 "243812345678\n"
                 "================================\n"
                 "PRODUITS VENDUS\n"
                 "--------------------------------\n"
                 "Coca Cola x 14\n"
                 "Brochettes de chèvre x 6\n"
                 "--------------------------------\n"
                 "NOMBRE DE TICKETS :           12\n"
                 "TOTAL FC :           87500,00 FC\n"
                 "TOTAL USD :             42,50 $\n"
                 "================================\n"
                 "Merci\n");
             return TicketBuilder::buildDailyReport(std::nullopt, report);
         }},
    };
}

// Returns the first index where the arrays differ, or the shorter length if one is a prefix of the
// other. For example, "abc" against "abd" gives 2, and "ab" against "abc" also gives 2.
qsizetype firstDifference(const QByteArray& a, const QByteArray& b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i)
        if (a[i] != b[i])
            return i;
    return common;
}

} // namespace

TEST(GoldenTicketsTest, TicketsMatchTheirReviewedBytes)
{
    TestPlatform platform;
    useSampleQrLink();
    const bool update = qEnvironmentVariableIsSet("BRINDOVEL_UPDATE_GOLDEN");
    // The sample logo is written under the test platform's root before any ticket is built.
    for (const GoldenTicket& ticket : goldenTickets(writeSampleLogo(platform.root()))) {
        SCOPED_TRACE(ticket.file);
        const QByteArray built = ticket.build();
        QFile golden(QDir(GOLDEN_DIR).filePath(QString::fromLatin1(ticket.file)));
        // In update mode each build overwrites its file (WriteOnly truncates it) and nothing is
        // compared, so the test passes without checking anything.
        if (update) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(built);
            continue;
        }
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
        const QByteArray expected = golden.readAll();
        EXPECT_EQ(built.size(), expected.size());
        // Expecting the first difference to equal the common length makes a failure report the
        // offset of the first wrong byte instead of dumping two whole tickets.
        EXPECT_EQ(firstDifference(built, expected), std::min(built.size(), expected.size()))
            << "first differing byte";
    }
}
