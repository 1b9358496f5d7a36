#pragma once
// The till's one road to a physical printer. It remembers which printer the till uses and at which
// paper width (preferences "usb_printer_name" and "usb_printer_width_mm"), lists the printers the
// system knows and sends finished ESC/POS bytes to one of them as a single raw job.
//
// It keeps no state: every call reads the preferences afresh, so a choice made on the settings screen
// applies to the very next print. The calls are synchronous: the raw printing plug-in only talks to
// the local spooler, which answers at once (see platform/plugins.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class DesktopPrinterService {
public:
    static inline const QString kPrinterNameKey = QStringLiteral("usb_printer_name");
    static inline const QString kPaperWidthKey = QStringLiteral("usb_printer_width_mm");
    static constexpr int kDefaultPaperWidthMm = 58;

    static DesktopPrinterService& instance();

    std::optional<QString> getSavedPrinterName() const;
    // True when a name is saved and it is not empty (a name of spaces counts).
    bool hasSavedPrinter() const;
    int getPrinterWidthMm() const;
    void setPrinterWidthMm(int millimetres);

    // The installed printers, in the order the system gives them.
    QStringList listPrinters() const;
    // Saves the name without asking the printer or checking the list; false when it cannot be stored.
    bool connectAndSave(const QString& printerName);

    // Prints on the saved printer; AppError "Aucune imprimante USB sélectionnée" when there is none.
    void printBytes(const QByteArray& bytes);
    // AppError "Aucune imprimante sélectionnée" for an empty name; otherwise the spooler's own error.
    void printBytesTo(const QString& printerName, const QByteArray& bytes);

private:
    DesktopPrinterService() = default;
};
