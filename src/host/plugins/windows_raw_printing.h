/*
 * Adapts the winspool functions to the plug-in interface, converting printer names and messages
 * between QString and wide strings.
 */
#pragma once
// The raw printing plug-in on Windows: the spooler functions of winspool_raw_printing.h, seen through
// the plug-in interface.

#include "platform/plugins.h"
#include "plugins/winspool_raw_printing.h"

class WindowsRawPrinting final : public RawPrinting {
public:
    QStringList listPrinters() override
    {
        QStringList names;
        // Printers come back in the spooler's order, each wide name converted to a QString.
        for (const std::wstring& name : winspool_printing::listPrinterNames())
            names.append(QString::fromStdWString(name));
        return names;
    }

    std::optional<QString> printRaw(const QString& printerName, const QByteArray& bytes) override
    {
        // The byte count is passed separately, so zero bytes inside the ticket are sent as they
        // are.
        const auto error = winspool_printing::printRaw(printerName.toStdWString(), bytes.constData(),
                                                       static_cast<std::size_t>(bytes.size()),
                                                       L"Ticket Brindovel POS");
        if (error)
            return QString::fromStdWString(*error);
        return std::nullopt;
    }
};
