// Printer access: the saved printer and paper width, the width classes, the exact failure messages,
// what reaches the raw printing plug-in, and the Bluetooth channel that has no handler here.

#include "platform/app_error.h"
#include "platform/native_channels.h"
#include "printing_samples.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer/mobile_printer_channel.h"
#include "services/printer_service.h"
#include "support/await_task.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

// Runs the print to completion and returns the AppError message, or "(no error)" if it finishes.
// Any other exception propagates into the test.
QString errorOf(QCoro::Task<void> print)
{
    try {
        awaitTask(std::move(print));
    } catch (const AppError& error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

class PrinterServiceTest : public ::testing::Test {
protected:
    // Every test gets the sample QR link before it prints.
    void SetUp() override { useSampleQrLink(); }

    // This is the process-wide singleton. It is bound before TestPlatform is constructed because
    // members initialise in declaration order.
    DesktopPrinterService& printer = DesktopPrinterService::instance();
    TestPlatform platform;
};

} // namespace

TEST_F(PrinterServiceTest, PaperWidthPicksTheLayoutAndImageWidths)
{
    // An absent width reads as 58. Every width below 80, including 0 and 79, selects 32
    // characters, a 300 px logo and a 220 px QR code. Widths of 80 and above, such as 112, select
    // 48 characters, 450 px and 320 px.
    const struct {
        std::optional<int> storedWidth;
        int lineChars;
        int logoWidth;
        int qrWidth;
    } cases[] = {
        {std::nullopt, 32, 300, 220}, {58, 32, 300, 220}, {60, 32, 300, 220}, {0, 32, 300, 220},
        {79, 32, 300, 220},           {80, 48, 450, 320}, {112, 48, 450, 320},
    };
    // One saved printer serves every case, so each printReceipt has a destination.
    printer.connectAndSave("POS-80");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedWidth.value_or(-1));
        if (c.storedWidth)
            printer.setPrinterWidthMm(*c.storedWidth);
        else
            platform.preferences().remove(DesktopPrinterService::kPaperWidthKey);
        EXPECT_EQ(printer.getPrinterWidthMm(), c.storedWidth.value_or(58));
        EXPECT_EQ(PrinterService::getLogoWidthPx(), c.logoWidth);
        EXPECT_EQ(PrinterService::getQrWidthPx(), c.qrWidth);

        // Jobs are cleared each round, so the single job checked belongs to this case.
        platform.rawPrinting().jobs.clear();
        awaitTask(PrinterService::printReceipt(sale()));
        ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
        const QByteArray job = platform.rawPrinting().jobs.front().second;
        // The service must send exactly what the builder produces with the layout that matches the
        // line count.
        EXPECT_EQ(job, TicketBuilder::buildReceipt(sale(), c.lineChars == 48 ? kWideTicketLayout : kNarrowTicketLayout));
    }
}

TEST_F(PrinterServiceTest, ReceiptNormalisesCurrenciesAndLeavesTheQrImageOut)
{
    printer.connectAndSave("POS-58");
    ReceiptInputs inputs = sale();
    inputs.mainCurrency = QStringLiteral("usd");
    inputs.paymentCurrency = QStringLiteral("eur");
    inputs.equivCurrency = QStringLiteral("cdf");
    inputs.equivText = QStringLiteral("25 000");
    // The receipt is printed once with QR bytes and once without. Both jobs must match a build
    // that has no QR argument, so the image never reaches the receipt.
    awaitTask(PrinterService::printReceipt(inputs, QByteArray::fromHex("1D7630000100010080")));
    awaitTask(PrinterService::printReceipt(inputs));

    // After normalisation the main currency is upper-cased, and both the payment and equivalent
    // currencies become CDF, even though "eur" was given.
    ReceiptInputs normalised = inputs;
    normalised.mainCurrency = QStringLiteral("USD");
    normalised.paymentCurrency = QStringLiteral("CDF");
    normalised.equivCurrency = QStringLiteral("CDF");
    const auto& jobs = platform.rawPrinting().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].first, "POS-58");
    EXPECT_EQ(jobs[0].second, TicketBuilder::buildReceipt(normalised, kNarrowTicketLayout));
    EXPECT_EQ(jobs[1].second, jobs[0].second);
    // The received amount, 20 000, is shown in FC, and the line is right-aligned to fill 32
    // characters.
    EXPECT_TRUE(printedLines(jobs[0].second, 32).contains("MONTANT RECU :         20 000 FC"));
}

TEST_F(PrinterServiceTest, DailyReportPrintsTheSameBytesOnEveryPaper)
{
    printer.connectAndSave("POS-80");
    const QString report = QStringLiteral("Snack\nRAPPORT DU JOUR\nTOTAL FC :  1 500,00 FC\n");
    // The paper width changes between the two prints, yet both jobs must be identical: the daily
    // report ignores the width.
    for (const int width : {58, 80}) {
        printer.setPrinterWidthMm(width);
        awaitTask(PrinterService::printDailyReport(std::nullopt, report));
    }
    const auto& jobs = platform.rawPrinting().jobs;
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0].second, TicketBuilder::buildDailyReport(std::nullopt, report));
    EXPECT_EQ(jobs[1].second, jobs[0].second);
}

TEST_F(PrinterServiceTest, SavedPrinterNameDecidesWhetherPrintingIsConfigured)
{
    EXPECT_EQ(printer.getSavedPrinterName(), std::nullopt);
    EXPECT_FALSE(PrinterService::isPrinterConfigured());
    // With no saved name, printing fails with the USB message.
    EXPECT_EQ(errorOf(PrinterService::printReceipt(sale())), "Aucune imprimante USB sélectionnée");

    // Saving an empty name still answers true, but it counts as unconfigured, and the report fails
    // the same way.
    ASSERT_TRUE(printer.connectAndSave(""));
    EXPECT_FALSE(PrinterService::isPrinterConfigured());
    EXPECT_EQ(errorOf(PrinterService::printDailyReport(std::nullopt, "x")),
              "Aucune imprimante USB sélectionnée");

    // A name of spaces is a name: it is configured and reaches the spooler as it is.
    ASSERT_TRUE(printer.connectAndSave("   "));
    EXPECT_TRUE(PrinterService::isPrinterConfigured());
    // The name is added to the fake spooler's list so that the job is accepted.
    platform.rawPrinting().printers.append("   ");
    awaitTask(printer.printBytes("abc"));
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
    EXPECT_EQ(platform.rawPrinting().jobs[0].first, "   ");
    EXPECT_EQ(platform.rawPrinting().jobs[0].second, "abc");
}

TEST_F(PrinterServiceTest, APrinterOutsideTheListIsSavedAndTheSpoolerRefusesItsFirstJob)
{
    // The fake spooler lists POS-80 and POS-58 by default.
    EXPECT_EQ(awaitTask(printer.listPrinters()), QStringList({"POS-80", "POS-58"}));
    // A name outside that list is still saved and survives reopening the preferences. The print
    // then fails with the spooler's own English message, and no job is recorded.
    ASSERT_TRUE(printer.connectAndSave("Imprimante débranchée"));
    platform.reopenPreferences();
    EXPECT_EQ(printer.getSavedPrinterName(), "Imprimante débranchée");
    EXPECT_EQ(errorOf(PrinterService::printReceipt(sale())), "The printer or class does not exist.");
    EXPECT_TRUE(platform.rawPrinting().jobs.empty());
}

TEST_F(PrinterServiceTest, PrintBytesToSendsTheBytesUntouchedOrPassesTheSpoolerErrorUp)
{
    // All 256 byte values must reach the fake spooler unchanged, including zero and the control
    // codes.
    QByteArray everyByte;
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    awaitTask(printer.printBytesTo("POS-58", everyByte));
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 1u);
    EXPECT_EQ(platform.rawPrinting().jobs[0].second, everyByte);

    // An empty name fails with a message that differs from the unconfigured one by having no
    // "USB".
    EXPECT_EQ(errorOf(printer.printBytesTo("", "abc")), "Aucune imprimante sélectionnée");
    // A failure set on the fake is returned verbatim, and the job count stays at one.
    platform.rawPrinting().failure = QStringLiteral("Printer \"POS-58\" is offline.");
    EXPECT_EQ(errorOf(printer.printBytesTo("POS-58", "abc")), "Printer \"POS-58\" is offline.");
    EXPECT_EQ(platform.rawPrinting().jobs.size(), 1u);
}

// A stuck spooler must be a wait, not a frozen window: while the printer holds the job, timers and
// other events still run, and the print ends when the printer answers.
TEST_F(PrinterServiceTest, TheWindowKeepsTurningWhileASlowPrinterWorks)
{
    printer.connectAndSave("POS-58");
    FakeRawPrinting& slowPrinter = platform.rawPrinting();
    // A closed gate holds the job until openGate. The timer opens it on its third tick, so the
    // print can only end if timers fire while it is awaited.
    slowPrinter.closeGate();

    int ticksWhilePrinting = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticksWhilePrinting == 3)
            slowPrinter.openGate(); // the printer answers only after the loop has turned a few times
    });
    ticker.start();
    awaitTask(PrinterService::printReceipt(sale()));
    // A timed-out gate means the gate was never opened by the ticker, that is, the print blocked
    // the event loop.
    EXPECT_FALSE(slowPrinter.gateTimedOut) << "the print held the event loop";
    EXPECT_GE(ticksWhilePrinting, 3);
    EXPECT_EQ(slowPrinter.jobs.size(), 1u);

    // The same for the printer list, which a scheduler can keep waiting too.
    slowPrinter.gateTimedOut = false;
    ticksWhilePrinting = 0;
    EXPECT_EQ(awaitTask(printer.listPrinters()), QStringList({"POS-80", "POS-58"}));
    EXPECT_FALSE(slowPrinter.gateTimedOut) << "the listing held the event loop";
}

// Prints started together reach the spooler one after the other, in the order they were started.
TEST_F(PrinterServiceTest, JobsReachThePrinterInTheOrderTheyWereSent)
{
    // All five tasks are created before any is awaited. The spooler must still record 0 to 4 in
    // creation order.
    std::vector<QCoro::Task<void>> prints;
    for (int i = 0; i < 5; ++i)
        prints.push_back(printer.printBytesTo("POS-80", QByteArray::number(i)));
    for (QCoro::Task<void>& print : prints)
        awaitTask(std::move(print));
    ASSERT_EQ(platform.rawPrinting().jobs.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(platform.rawPrinting().jobs[static_cast<size_t>(i)].second, QByteArray::number(i));
}

TEST_F(PrinterServiceTest, ChoicesArePersistedAndAFailedSaveAnswersFalse)
{
    ASSERT_TRUE(printer.connectAndSave("POS-80"));
    printer.setPrinterWidthMm(80);
    platform.reopenPreferences();
    EXPECT_EQ(printer.getSavedPrinterName(), "POS-80");
    EXPECT_EQ(printer.getPrinterWidthMm(), 80);
    // The width is stored as an integer under kPaperWidthKey, and the name is read back after
    // reopening.
    EXPECT_EQ(platform.preferences().getInt(DesktopPrinterService::kPaperWidthKey), 80);

    // A preferences file whose folder is in fact a file cannot be written.
    QFile blocker(QDir(platform.root()).filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PlatformServices services = platform::services();
    services.preferences = std::make_shared<PreferencesStore>(QDir(platform.root()).filePath("blocker/prefs.json"));
    platform::install(std::move(services));
    // The failed save answers false, and no name can be read back from the new store.
    EXPECT_FALSE(printer.connectAndSave("POS-58"));
    EXPECT_EQ(printer.getSavedPrinterName(), std::nullopt);
}

TEST_F(PrinterServiceTest, TheBluetoothChannelHasNoHandlerOnTheDesktop)
{
    // With no handler on the channel, each call throws MissingPluginError with a message naming
    // the method and the channel. ADD_FAILURE runs only if the call returns.
    const struct {
        std::function<void()> call;
        QString message;
    } cases[] = {
        {[] { MobilePrinterChannel::getBondedDevices(); },
         "MissingPluginException(No implementation found for method getBondedDevices on channel brindovel/printer)"},
        {[] { MobilePrinterChannel::printTest("AA:BB:CC:DD:EE:FF"); },
         "MissingPluginException(No implementation found for method printTest on channel brindovel/printer)"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const MissingPluginError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

TEST_F(PrinterServiceTest, BondedDevicesAreReadFromAHandlerWhenOneExists)
{
    // The handler returns three entries, but only objects become devices. The string "x" is
    // dropped, and an object whose name is not a string keeps an empty name, so two devices
    // result.
    platform::channels().setHandler(MobilePrinterChannel::kChannel, [](const QString& method, const nlohmann::json&) {
        EXPECT_EQ(method, "getBondedDevices");
        return nlohmann::json::parse(R"([{"name": "MTP-II", "mac": "00:11:22:33:44:55"}, {"name": 3}, "x"])");
    });
    const QList<BondedDevice> devices = MobilePrinterChannel::getBondedDevices();
    ASSERT_EQ(devices.size(), 2);
    EXPECT_EQ(devices[0].name, "MTP-II");
    EXPECT_EQ(devices[0].mac, "00:11:22:33:44:55");
    EXPECT_EQ(devices[1].name, "");
}
