#pragma once
// The demo's printers: every subfolder of one folder is a printer, and every job it receives lands in
// it as a file of its own ("<date>-<time>-<n>.escpos"), so the tickets can be looked at with
// escpos-render. Only used when BRINDOVEL_VIRTUAL_PRINTERS names the folder; never on by default.

#include "platform/plugins.h"

class VirtualPrinterFolder final : public RawPrinting {
public:
    static constexpr const char* kEnvironmentVariable = "BRINDOVEL_VIRTUAL_PRINTERS";

    explicit VirtualPrinterFolder(QString folder);

    QStringList listPrinters() override;
    // Only a name from the list is a printer: a job never leaves the folder, whatever the name says.
    std::optional<QString> printRaw(const QString& printerName, const QByteArray& bytes) override;

private:
    QString folder_;
    int jobsWritten_ = 0;
};
