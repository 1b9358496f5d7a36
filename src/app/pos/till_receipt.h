#pragma once
// One sale's receipt as the till keeps it after the sale is recorded: the inputs of the receipt layout,
// computed from the cart before it was emptied, and what is still to be prepared at print time (the
// logo raster, the click-to-chat QR image). A retry prints from the same record, so it carries the
// same ticket number and amounts; a logo prepared once is kept for the retry.

#include "services/printer/ticket_builder.h"

#include <QCoro/QCoroTask>

#include <memory>

struct TillReceipt {
    ReceiptInputs inputs;
    QString logoPath; // "company_logo"; empty: no logo

    // Prepares the pictures off the UI thread, then hands the receipt to the printer.
    // Raises AppError with the reason when it cannot print.
    static QCoro::Task<void> print(std::shared_ptr<TillReceipt> receipt);
};
