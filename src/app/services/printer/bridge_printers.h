#pragma once
// What the print bridge needs from the till's printer front: the installed printers, the saved
// receipt printer and paper width (shown to the page, never changed), and a raw job on a printer
// named by the page. The till's implementation goes through DesktopPrinterService; tests use fakes.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

class BridgePrinters {
public:
    virtual ~BridgePrinters() = default;

    virtual QCoro::Task<QStringList> listPrinters() = 0;
    virtual std::optional<QString> savedPrinterName() = 0;
    virtual int paperWidthMm() = 0;
    // Fails with AppError carrying the spooler's own words.
    virtual QCoro::Task<void> printBytesTo(QString printerName, QByteArray bytes) = 0;
};
