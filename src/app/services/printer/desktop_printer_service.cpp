#include "services/printer/desktop_printer_service.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"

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
    return static_cast<int>(platform::preferences().getInt(kPaperWidthKey).value_or(kDefaultPaperWidthMm));
}

void DesktopPrinterService::setPrinterWidthMm(int millimetres)
{
    platform::preferences().setInt(kPaperWidthKey, millimetres);
}

QStringList DesktopPrinterService::listPrinters() const
{
    return platform::rawPrinting().listPrinters();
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

void DesktopPrinterService::printBytes(const QByteArray& bytes)
{
    const std::optional<QString> name = getSavedPrinterName();
    if (!name || name->isEmpty())
        throw AppError(QStringLiteral("Aucune imprimante USB sélectionnée"));
    printBytesTo(*name, bytes);
}

void DesktopPrinterService::printBytesTo(const QString& printerName, const QByteArray& bytes)
{
    if (printerName.isEmpty())
        throw AppError(QStringLiteral("Aucune imprimante sélectionnée"));
    if (const std::optional<QString> spoolerError = platform::rawPrinting().printRaw(printerName, bytes))
        throw AppError(*spoolerError);
}
