#pragma once
// "Paramètres ": the receipt printer (search, choice, paper width), the Bluetooth printer section, the
// VAT settings, the active cashier, and the way to the diagnostic log.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class PrinterSettingsPageState;
class ProgressSpinner;
class QFrame;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

class PrinterSettingsPage : public QWidget {
    Q_OBJECT
public:
    // Makes the cashier picker that "Changer de caissier" opens (with a close button). The cashier
    // screens register it; without one the button is not offered.
    using CashierPickerFactory = std::function<QWidget*()>;
    static void setCashierPickerFactory(CashierPickerFactory factory);

    explicit PrinterSettingsPage(QWidget* parent = nullptr);

    PrinterSettingsPageState& state() const { return *state_; }

private:
    QFrame* printerCard();
    QWidget* bluetoothSection();
    QFrame* vatCard();
    QFrame* cashierCard();
    void render();
    void renderPrinters();
    void renderDevices();

    PrinterSettingsPageState* state_;
    ElidedLabel* connectedPrinter_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    ProgressSpinner* searchSpinner_ = nullptr;
    QVBoxLayout* printerRows_ = nullptr;
    QPushButton* width58_ = nullptr;
    QPushButton* width80_ = nullptr;
    ProgressSpinner* scanSpinner_ = nullptr;
    QFrame* vatCard_ = nullptr;
    ToggleSwitch* vatSwitch_ = nullptr;
    QLineEdit* vatRate_ = nullptr;
    QVBoxLayout* deviceRows_ = nullptr;
    QFrame* cashierCard_ = nullptr;
    QLabel* cashierName_ = nullptr;
    QPushButton* changeCashier_ = nullptr;
};
