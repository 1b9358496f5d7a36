#pragma once
// The bridge's printer front in the till: the same DesktopPrinterService the till's own receipts go
// through, addressed by the printer name a page gives; the saved printer and paper width are only read.
// Listing and printing are awaited on the service's printer thread, so a slow printer holds neither
// the bridge nor the window.

#include "services/printer/bridge_printers.h"

class DesktopBridgePrinters final : public BridgePrinters {
public:
    QCoro::Task<QStringList> listPrinters() override;
    std::optional<QString> savedPrinterName() override;
    int paperWidthMm() override;
    QCoro::Task<void> printBytesTo(QString printerName, QByteArray bytes) override;
};
