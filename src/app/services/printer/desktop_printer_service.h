#pragma once
// The till's one road to a physical printer. It remembers which printer the till uses and at which
// paper width (preferences "usb_printer_name" and "usb_printer_width_mm"), lists the printers the
// system knows and sends finished ESC/POS bytes to one of them as a single raw job.
//
// It keeps no state: every call reads the preferences afresh, so a choice made on the settings screen
// applies to the very next print.
//
// Listing and printing can block for seconds (a stuck spooler, a scheduler that does not answer), so
// they run on a printer thread of their own and are awaited: the window keeps turning while a slow
// printer works. Calls reach the printer one at a time, in the order they were made. The preferences
// are read before the hop; nothing on that thread touches the preferences or a widget.

#include <QByteArray>
#include <QCoro/QCoroTask>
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
    QCoro::Task<QStringList> listPrinters() const;
    // Saves the name without asking the printer or checking the list; false when it cannot be stored.
    bool connectAndSave(const QString& printerName);

    // Prints on the saved printer; AppError "Aucune imprimante USB sélectionnée" when there is none.
    QCoro::Task<void> printBytes(QByteArray bytes);
    // AppError "Aucune imprimante sélectionnée" for an empty name; otherwise the spooler's own error.
    QCoro::Task<void> printBytesTo(QString printerName, QByteArray bytes);

private:
    DesktopPrinterService() = default;
};
