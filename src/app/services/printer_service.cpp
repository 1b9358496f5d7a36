#include "services/printer_service.h"

#include "services/printer/desktop_printer_service.h"

namespace {

bool widePaper() { return isWidePaper(DesktopPrinterService::instance().getPrinterWidthMm()); }

} // namespace

void PrinterService::printReceipt(const ReceiptInputs& inputs, const std::optional<QByteArray>& /*qrBytes*/)
{
    ReceiptInputs normalised = inputs;
    normalised.mainCurrency = TicketBuilder::normaliseCurrency(inputs.mainCurrency);
    normalised.paymentCurrency = TicketBuilder::normaliseCurrency(inputs.paymentCurrency);
    normalised.equivCurrency = inputs.equivCurrency.toUpper();
    DesktopPrinterService& printer = DesktopPrinterService::instance();
    const TicketLayout layout = TicketLayout::forPaperWidth(printer.getPrinterWidthMm());
    printer.printBytes(TicketBuilder::buildReceipt(normalised, layout));
}

void PrinterService::printDailyReport(const std::optional<QByteArray>& logo, const QString& reportText)
{
    DesktopPrinterService::instance().printBytes(TicketBuilder::buildDailyReport(logo, reportText));
}

int PrinterService::getLogoWidthPx() { return widePaper() ? 450 : 300; }

int PrinterService::getQrWidthPx() { return widePaper() ? 320 : 220; }

bool PrinterService::isPrinterConfigured() { return DesktopPrinterService::instance().hasSavedPrinter(); }
