#pragma once
// The printing front the screens call: it picks the receipt layout for the saved paper width, has
// TicketBuilder make the bytes and sends them through DesktopPrinterService. It also tells the image
// code which widths fit the paper.
//
// Every printing screen asks isPrinterConfigured() first and shows "Imprimante non configurée" without
// printing when it is false. The prints are awaited: the job goes to the spooler off the UI thread, so
// a slow printer is a wait, never a frozen window. Failures arrive as AppError carrying the spooler's
// text.

#include "services/printer/ticket_builder.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class PrinterService {
public:
    // `qrBytes` is the click-to-chat QR raster the till prepares; the receipt layout prints only its
    // own QR symbol, so the image is accepted and left out.
    static QCoro::Task<void> printReceipt(ReceiptInputs inputs, std::optional<QByteArray> qrBytes = std::nullopt);
    // The same bytes whatever the paper width.
    static QCoro::Task<void> printDailyReport(std::optional<QByteArray> logo, QString reportText);

    static int getLogoWidthPx(); // 300 on narrow paper, 450 on 80 mm
    static int getQrWidthPx();   // 220 on narrow paper, 320 on 80 mm
    static bool isPrinterConfigured();
};
