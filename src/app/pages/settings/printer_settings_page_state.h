#pragma once
// What "Paramètres " shows and changes: the receipt printer and its paper width, the Bluetooth printer
// reached through the native channel (which has no handler on the desktop: the scan finds nothing),
// the VAT settings, and the active cashier. Printer and width apply to the very next print; the VAT
// settings are stored at once and sent to the back office (settings_service.h).

#include "services/caissier_service.h"
#include "services/printer/mobile_printer_channel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

class PrinterSettingsPageState : public QObject {
    Q_OBJECT
public:
    static inline const QString kPrinterMacKey = QStringLiteral("printer_mac");

    explicit PrinterSettingsPageState(QObject* parent = nullptr);

    const std::optional<QString>& savedPrinterName() const { return savedPrinterName_; }
    const QStringList& foundPrinters() const { return foundPrinters_; }
    bool isSearching() const { return searching_; }
    int paperWidthMm() const { return paperWidthMm_; }
    const std::optional<QString>& savedMac() const { return savedMac_; }
    const QList<BondedDevice>& devices() const { return devices_; }
    bool isScanning() const { return scanning_; }
    bool vatEnabled() const { return vatEnabled_; }
    const QString& vatRateText() const { return vatRateText_; }
    bool cashiersEnabled() const { return cashiersEnabled_; }
    const std::optional<ActiveCaissier>& activeCaissier() const { return activeCaissier_; }

    // The saved printer, the paper width, the Bluetooth device, the VAT settings and the cashier card;
    // each part fills in on its own, a part that cannot be read keeps its initial value.
    void load();

    QCoro::Task<void> searchPrinters();
    // Saves the printer and says so in a dialog; a printer that cannot be saved gets a red message.
    QCoro::Task<void> selectPrinter(QString name);
    void setPaperWidth(int millimetres);

    void scanBluetooth();
    QCoro::Task<void> selectDevice(BondedDevice device);

    // The switch and the field change the screen only; saveVat() stores and sends them, and refuses a
    // rate it cannot read while VAT is on (with VAT off, the rate stored stays).
    void setVatEnabled(bool enabled);
    void setVatRateText(const QString& text);
    QCoro::Task<void> saveVat();

    void loadCashier();
    // Opens `picker` (the cashier picker with a close button) and reloads the cashier card when it
    // closes having chosen someone (a true result).
    QCoro::Task<void> changeCaissier(QWidget* picker);

    // The stored rate as the field shows it: always with a decimal part ("16.0", "16.5", "0.0").
    static QString rateFieldText(double rate);
    // The field's text as a rate: a number at least 0, with "," or "." before its decimals ("16,5");
    // nothing for anything else.
    static std::optional<double> parseRate(const QString& text);

signals:
    void changed();

private:
    std::optional<QString> savedPrinterName_;
    QStringList foundPrinters_;
    bool searching_ = false;
    int paperWidthMm_ = 58;
    std::optional<QString> savedMac_;
    QList<BondedDevice> devices_;
    bool scanning_ = false;
    bool vatEnabled_ = false;
    QString vatRateText_ = QStringLiteral("0.0");
    bool cashiersEnabled_ = false;
    std::optional<ActiveCaissier> activeCaissier_;
};
