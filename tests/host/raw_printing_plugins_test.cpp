// The demo's virtual printers, and which raw printing plug-in a run of the till gets.

#include "plugins/cups_raw_printing.h"
#include "plugins/raw_printing_choice.h"
#include "plugins/virtual_printer_folder.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// If the file cannot be opened, this returns empty bytes, so a missing job fails the comparison
// instead of throwing.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(VirtualPrinterFolderTest, EverySubfolderIsAPrinterAndEveryJobAFile)
{
    QTemporaryDir root;
    QDir folder(root.path());
    folder.mkdir("Ticket-80");
    folder.mkdir("Ticket-58");
    // A plain file at the root shows that only subfolders count as printers. The expected list is
    // sorted by name, not by creation order.
    QFile(folder.filePath("notes.txt")).open(QIODevice::WriteOnly);
    VirtualPrinterFolder printers(root.path());
    EXPECT_EQ(printers.listPrinters(), QStringList({"Ticket-58", "Ticket-80"}));

    QByteArray everyByte;
    // All 256 byte values, including zero and newline, must reach the job file unchanged.
    for (int value = 0; value < 256; ++value)
        everyByte.append(static_cast<char>(value));
    EXPECT_EQ(printers.printRaw("Ticket-80", everyByte), std::nullopt);
    EXPECT_EQ(printers.printRaw("Ticket-80", "second"), std::nullopt);

    const QDir printer(folder.filePath("Ticket-80"));
    // Jobs are sorted by name, so this test requires file names that sort in the order the jobs
    // were printed.
    const QStringList jobs = printer.entryList({"*.escpos"}, QDir::Files, QDir::Name);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(contentOf(printer.filePath(jobs[0])), everyByte);
    EXPECT_EQ(contentOf(printer.filePath(jobs[1])), "second");
    EXPECT_TRUE(QDir(folder.filePath("Ticket-58")).isEmpty());
}

TEST(VirtualPrinterFolderTest, ANameOutsideTheListIsRefusedAndNothingIsWritten)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("printers/Ticket-58");
    VirtualPrinterFolder printers(QDir(root.path()).filePath("printers"));
    // The names containing ".." would resolve to a folder outside the list or back to the root
    // itself. Each must be refused with the same message that an unknown name gets.
    for (const QString& name : {QString("Ticket-80"), QString(".."), QString("../printers"), QString("Ticket-58/..")}) {
        const std::optional<QString> error = printers.printRaw(name, "x");
        ASSERT_TRUE(error.has_value()) << name.toStdString();
        EXPECT_EQ(*error, "Imprimante virtuelle introuvable : " + name);
    }
    // Nothing may be written one level up, at the parent of the printers folder.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(QDir(QDir(root.path()).filePath("printers/Ticket-58")).isEmpty());
}

TEST(RawPrintingChoiceTest, VirtualPrintersOnlyWhenTheEnvironmentNamesAFolder)
{
    QTemporaryDir root;
    qputenv(VirtualPrinterFolder::kEnvironmentVariable, root.path().toUtf8());
    // The returned pointer is a temporary, but it stays valid for the whole expression, so the
    // cast only checks which plug-in was chosen.
    EXPECT_NE(dynamic_cast<VirtualPrinterFolder*>(makeRawPrinting().get()), nullptr);
    qunsetenv(VirtualPrinterFolder::kEnvironmentVariable);
    EXPECT_NE(dynamic_cast<CupsRawPrinting*>(makeRawPrinting().get()), nullptr);
    // An empty value counts as naming no folder.
    qputenv(VirtualPrinterFolder::kEnvironmentVariable, "");
    EXPECT_NE(dynamic_cast<CupsRawPrinting*>(makeRawPrinting().get()), nullptr);
    // The variable is unset again so that later tests in the same process get the default choice.
    qunsetenv(VirtualPrinterFolder::kEnvironmentVariable);
}

TEST(CupsRawPrintingTest, WithoutASchedulerNothingIsListedAndAJobFailsSayingSo)
{
    // The first CUPS call of this process: the scheduler named here is the one every call asks.
    qputenv("CUPS_SERVER", "/nonexistent/brindovel/cups.sock");
    CupsRawPrinting cups;
    EXPECT_TRUE(cups.listPrinters().isEmpty());
    const std::optional<QString> error = cups.printRaw("POS-80", "x");
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->startsWith("Service d'impression injoignable (/nonexistent/brindovel/cups.sock)"))
        << error->toStdString();
    // The variable is cleared after the test, although per the comment above, CUPS keeps the
    // scheduler it first asked for the rest of this process.
    qunsetenv("CUPS_SERVER");
}
