/*
 * Stores the till's printer choice and paper width in the platform preferences, and hands listing
 * and raw printing to a single pooled thread through QtConcurrent, awaited with QCoro. The
 * preferences are read on the calling thread before each hop; only the plug-in pointer and the
 * call's arguments cross over. Plug-in exceptions are caught on the printer thread and turned into
 * text. Listing logs that text and yields an empty list. Printing returns it, so that printBytesTo
 * can throw it as AppError on the caller's side.
 */
#include "services/printer/desktop_printer_service.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// One thread, so that jobs reach the spooler in the order the till sent them and a plug-in is never
// called from two threads at once. Its destructor, at the end of the process, waits for a job in flight.
class PrinterThread final : public QThreadPool {
public:
    PrinterThread() { setMaxThreadCount(1); }
};

QThreadPool* printerThread()
{
    // A function-local static, built on first use and shared by every listing and print, so they
    // queue behind one another.
    static PrinterThread pool;
    return &pool;
}

// Rethrows the captured exception only to read its type; anything not derived from std::exception
// gets a fixed French message.
QString describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue du module d'impression");
    }
}

// The plug-in call, made on the printer thread: it sees only its arguments.
std::optional<QString> sendRaw(RawPrinting* printing, QString printerName, QByteArray bytes)
{
    try {
        // An empty optional means the job was accepted; any text is the error that printBytesTo
        // raises.
        return printing->printRaw(printerName, bytes);
    } catch (...) {
        return describe(std::current_exception());
    }
}

QStringList listInstalled(RawPrinting* printing)
{
    try {
        return printing->listPrinters();
    } catch (...) {
        console::line(QStringLiteral("❌ Liste des imprimantes indisponible : ") + describe(std::current_exception()));
        return {};
    }
}

} // namespace

DesktopPrinterService& DesktopPrinterService::instance()
{
    static DesktopPrinterService service;
    return service;
}

std::optional<QString> DesktopPrinterService::getSavedPrinterName() const
{
    return platform::preferences().getString(kPrinterNameKey);
}

bool DesktopPrinterService::hasSavedPrinter() const
{
    const std::optional<QString> name = getSavedPrinterName();
    return name && !name->isEmpty();
}

int DesktopPrinterService::getPrinterWidthMm() const
{
    // Falls back to 58 mm when no width has been stored.
    return static_cast<int>(platform::preferences().getInt(kPaperWidthKey).value_or(kDefaultPaperWidthMm));
}

void DesktopPrinterService::setPrinterWidthMm(int millimetres)
{
    platform::preferences().setInt(kPaperWidthKey, millimetres);
}

QCoro::Task<QStringList> DesktopPrinterService::listPrinters() const
{
    RawPrinting* printing = &platform::rawPrinting();
    co_return co_await QtConcurrent::run(printerThread(), listInstalled, printing);
}

bool DesktopPrinterService::connectAndSave(const QString& printerName)
{
    try {
        platform::preferences().setString(kPrinterNameKey, printerName);
        return true;
    } catch (const AppError& error) {
        console::line(QStringLiteral("❌ Imprimante non enregistrée : ") + error.message());
        return false;
    }
}

QCoro::Task<void> DesktopPrinterService::printBytes(QByteArray bytes)
{
    const std::optional<QString> name = getSavedPrinterName();
    // Checked before the hop, so a missing choice fails without queueing anything on the printer
    // thread.
    if (!name || name->isEmpty())
        throw AppError(QStringLiteral("Aucune imprimante USB sélectionnée"));
    co_await printBytesTo(*name, std::move(bytes));
}

QCoro::Task<void> DesktopPrinterService::printBytesTo(QString printerName, QByteArray bytes)
{
    if (printerName.isEmpty())
        throw AppError(QStringLiteral("Aucune imprimante sélectionnée"));
    RawPrinting* printing = &platform::rawPrinting();
    const std::optional<QString> spoolerError =
        co_await QtConcurrent::run(printerThread(), sendRaw, printing, std::move(printerName), std::move(bytes));
    if (spoolerError)
        throw AppError(*spoolerError);
}
