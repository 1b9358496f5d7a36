// Printing through a real CUPS scheduler (started by cups_start.sh as a CTest fixture): a receipt sent
// by the till reaches the raw queue's capture socket byte for byte, its QR symbol decodes to the
// receipt link, and the scheduler's own error comes back for a queue it does not have.

#include "app/printing/printing_samples.h"
#include "escpos_png.h"
#include "plugins/cups_raw_printing.h"
#include "services/printer/desktop_printer_service.h"
#include "services/printer_service.h"
#include "services/printer_utils.h"
#include "support/await_task.h"
#include "support/qt_printers.h"
#include "support/test_platform.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace printing_samples;

namespace {

constexpr const char* kQueue = "brindovel-e2e";

// Reads a file that the CUPS fixture leaves in the CUPS_E2E_STATE folder and returns its trimmed
// text. A missing or unreadable file gives an empty string, and the callers treat that as the
// fixture not having run.
QString stateFile(const char* name)
{
    QFile file(QDir(CUPS_E2E_STATE).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

// Waits, on the event loop, until the capture folder holds `count` jobs; the scheduler delivers them
// from its own process. Gives up after `limitMs`.
QStringList waitForJobs(const QString& folder, int count, int limitMs)
{
    // Lists the job files in name order, so the caller's count and last entry come from one
    // listing.
    const auto jobs = [&] { return QDir(folder).entryList({"job-*.bin"}, QDir::Files, QDir::Name); };
    QFileSystemWatcher watcher({folder});
    QEventLoop loop;
    // The watcher fires only when the folder changes, so the count is also checked once before the
    // loop runs. With count 0, as the receipt test uses it, no waiting happens at all.
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
        if (jobs().size() >= count)
            loop.quit();
    });
    // Caps the wait. Whatever jobs are present then are returned, and the caller checks the count
    // itself.
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    if (jobs().size() < count)
        loop.exec();
    return jobs();
}

// An unreadable file gives an empty array, so the byte comparison fails instead of the test
// stopping here.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class CupsPrintingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite. Setting CUPS_SERVER sends every CUPS client call in this
        // process to the fixture's scheduler.
        const QString server = stateFile("cups-server");
        ASSERT_FALSE(server.isEmpty()) << "the CUPS fixture did not start";
        qputenv("CUPS_SERVER", server.toUtf8());
    }

    void SetUp() override
    {
        useSampleQrLink();
        // Takes the current services, swaps in the CUPS raw printing, and installs the result
        // again for each test, so receipts go through the scheduler.
        PlatformServices services = platform::services();
        services.rawPrinting = &cups;
        platform::install(std::move(services));
        captureFolder = stateFile("capture-brindovel-e2e");
        ASSERT_FALSE(captureFolder.isEmpty());
    }

    // Declared before cups, whose address the installed services hold for the length of the test.
    TestPlatform platform;
    CupsRawPrinting cups;
    QString captureFolder;
};

} // namespace

TEST_F(CupsPrintingTest, TheSchedulerQueuesAreListed)
{
    const QStringList printers = awaitTask(DesktopPrinterService::instance().listPrinters());
    EXPECT_TRUE(printers.contains(kQueue)) << printers.join(", ").toStdString();
    EXPECT_TRUE(printers.contains("brindovel-wine"));
}

TEST_F(CupsPrintingTest, AReceiptArrivesByteForByteAndItsQrCodeDecodesToTheReceiptLink)
{
    // Counts the jobs already captured, so that jobs from earlier tests do not satisfy the wait
    // below.
    const int before = static_cast<int>(waitForJobs(captureFolder, 0, 0).size());
    DesktopPrinterService::instance().connectAndSave(kQueue);
    // An 80 mm width matches the expected bytes built with the wide layout and the 48-character
    // parse used for the picture.
    DesktopPrinterService::instance().setPrinterWidthMm(80);
    ReceiptInputs inputs = sale();
    const QString logoPath = QDir(platform.root()).filePath("logo.png");
    ASSERT_TRUE(framedPicture(600, 200).save(logoPath));
    // The 600 by 200 picture is turned into logo bytes at the printer service's logo width, so the
    // logo path through the printer is covered too.
    inputs.logo = generateLogoBytes(logoPath, PrinterService::getLogoWidthPx());

    awaitTask(PrinterService::printReceipt(inputs, generateQrCodeBytes(generateWhatsAppLink(inputs.phone), 320)));

    const QStringList jobs = waitForJobs(captureFolder, before + 1, 20000);
    ASSERT_EQ(jobs.size(), before + 1) << "nothing reached the capture socket";
    const QByteArray captured = contentOf(QDir(captureFolder).filePath(jobs.last()));
    EXPECT_EQ(captured, TicketBuilder::buildReceipt(inputs, kWideTicketLayout));

    // The ticket as it would come out of the printer, read by a barcode reader.
    const QString picture = QDir(platform.root()).filePath("receipt.png");
    ASSERT_TRUE(escpos_render::renderImage(escpos_render::parseEscPos(captured, 48)).save(picture));
    QProcess zbar;
    // Disables every symbology and then enables only QR, so the output is the QR text alone.
    zbar.start("zbarimg", {"--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", picture});
    ASSERT_TRUE(zbar.waitForFinished(30000));
    EXPECT_EQ(zbar.exitCode(), 0) << zbar.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QString::fromLatin1(kQrLink));
}

TEST_F(CupsPrintingTest, TheClickToChatQrImageDecodesToItsLink)
{
    const QString link = generateWhatsAppLink("+243 81 234 5678");
    for (const int width : {220, 320}) {
        const QByteArray raster = generateQrCodeBytes(link, width);
        const QString picture = QDir(platform.root()).filePath(QStringLiteral("qr-%1.png").arg(width));
        ASSERT_TRUE(escpos_render::renderImage(escpos_render::parseEscPos(raster + "\n", 48)).save(picture));
        QProcess zbar;
        zbar.start("zbarimg", {"--quiet", "--raw", picture});
        ASSERT_TRUE(zbar.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link) << width;
    }
}

TEST_F(CupsPrintingTest, AQueueTheSchedulerDoesNotHaveFailsWithItsOwnWords)
{
    // printRaw reports failure as a message. It must be present, non-empty and not the scheduler's
    // "Success" text.
    const std::optional<QString> error = cups.printRaw("no-such-queue", "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_NE(*error, "Success");
}
