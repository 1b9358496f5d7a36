/*
 * Adapts the BridgePrinters interface to the DesktopPrinterService singleton: each method forwards
 * to the matching service call, so listing and printing run on that service's printer thread and
 * its errors pass straight through to the bridge.
 */
#include "services/printer/desktop_bridge_printers.h"

#include "services/printer/desktop_printer_service.h"

QCoro::Task<QStringList> DesktopBridgePrinters::listPrinters()
{
    co_return co_await DesktopPrinterService::instance().listPrinters();
}

std::optional<QString> DesktopBridgePrinters::savedPrinterName()
{
    return DesktopPrinterService::instance().getSavedPrinterName();
}

int DesktopBridgePrinters::paperWidthMm()
{
    return DesktopPrinterService::instance().getPrinterWidthMm();
}

QCoro::Task<void> DesktopBridgePrinters::printBytesTo(QString printerName, QByteArray bytes)
{
    co_await DesktopPrinterService::instance().printBytesTo(std::move(printerName), std::move(bytes));
}
