#pragma once
// Raw printing through CUPS, the Linux spooler. Printers are the queues of the local scheduler (the
// one this machine's CUPS settings name, CUPS_SERVER included); nothing is discovered on the network,
// so listing answers at once. A job goes out as application/vnd.cups-raw, bytes untouched, and any
// failure cancels it and reports the scheduler's own text. Every exchange has a time limit, so a
// stuck scheduler cannot hold the window for long.

#include "platform/plugins.h"

class CupsRawPrinting final : public RawPrinting {
public:
    QStringList listPrinters() override;
    std::optional<QString> printRaw(const QString& printerName, const QByteArray& bytes) override;
};
