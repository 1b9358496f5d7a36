/*
 * Turns receipt inputs and report text into ESC/POS bytes through TicketBuilder and awaits
 * DesktopPrinterService::printBytes. The saved paper width is read again on every call, and it
 * picks the receipt layout and the logo and QR widths.
 */
#include "services/printer_service.h"

#include "services/printer/desktop_printer_service.h"

namespace {

bool widePaper() { return isWidePaper(DesktopPrinterService::instance().getPrinterWidthMm()); }

} // namespace

QCoro::Task<void> PrinterService::printReceipt(ReceiptInputs inputs, std::optional<QByteArray> /*qrBytes*/)
{
    inputs.mainCurrency = TicketBuilder::normaliseCurrency(inputs.mainCurrency);
    inputs.paymentCurrency = TicketBuilder::normaliseCurrency(inputs.paymentCurrency);
    inputs.equivCurrency = inputs.equivCurrency.toUpper();
    DesktopPrinterService& printer = DesktopPrinterService::instance();
    // Below 80 mm the 32-character narrow layout is used, and from 80 mm the 48-character one. A
    // 58 mm roll gets 13, 3 and 14 columns.
    const TicketLayout layout = TicketLayout::forPaperWidth(printer.getPrinterWidthMm());
    co_await printer.printBytes(TicketBuilder::buildReceipt(inputs, layout));
}

QCoro::Task<void> PrinterService::printDailyReport(std::optional<QByteArray> logo, QString reportText)
{
    co_await DesktopPrinterService::instance().printBytes(TicketBuilder::buildDailyReport(logo, reportText));
}

int PrinterService::getLogoWidthPx() { return widePaper() ? 450 : 300; }

int PrinterService::getQrWidthPx() { return widePaper() ? 320 : 220; }

bool PrinterService::isPrinterConfigured() { return DesktopPrinterService::instance().hasSavedPrinter(); }
