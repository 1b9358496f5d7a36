/*
 * Holds everything the printer settings screen shows and carries out its actions, emitting
 * changed() after each change of state so the page can redraw from the getters. Until load() runs,
 * the fields keep their defaults (58 mm paper, VAT off, rate "0.0", nothing saved). The coroutine
 * actions keep a QPointer to themselves and check it after each await, because the object may be
 * destroyed while a dialog, picker or network call is pending. Failures are written to the
 * console, and for user actions they are also shown as a coloured screen bar.
 */
#include "pages/settings/printer_settings_page_state.h"

#include "models/text_numbers.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/printer/desktop_printer_service.h"
#include "services/settings_service.h"
#include "ui/theme.h"
#include "ui/screen_messages.h"
#include "ui/ui_services.h"

#include <QPointer>

namespace {

// Runs one part of the loading; a part that fails is written to the console and left as it was.
template <typename Load>
void loadPart(const char* part, Load load)
{
    // Only std::exception is caught; when `load` throws before its assignments, the fields it
    // would set keep their previous values.
    try {
        load();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Paramètres : %1 illisible : %2").arg(QString::fromLatin1(part), QString::fromUtf8(error.what())));
    }
}

} // namespace

PrinterSettingsPageState::PrinterSettingsPageState(QObject* parent) : QObject(parent) {}

QString PrinterSettingsPageState::rateFieldText(double rate)
{
    // Shortest round-trip form, then ".0" is added when there is neither a point nor an exponent:
    // 16 gives "16", then "16.0"; 16.5 stays "16.5".
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<double> PrinterSettingsPageState::parseRate(const QString& text)
{
    // A comma is turned into a point first, so "16,5" is read as 16.5; a negative result gives
    // nothing, as does unreadable text.
    const std::optional<double> rate = parseRealText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    return rate && *rate >= 0 ? rate : std::nullopt;
}

void PrinterSettingsPageState::load()
{
    DesktopPrinterService& printer = DesktopPrinterService::instance();
    loadPart("appareil Bluetooth", [this] { savedMac_ = platform::preferences().getString(kPrinterMacKey); });
    loadPart("TVA", [this] {
        const VatSettings vat = SettingsService::storedVat();
        vatEnabled_ = vat.enabled;
        vatRateText_ = rateFieldText(vat.rate);
    });
    // loadCashier() wraps itself in loadPart and emits changed() on its own, so load() emits the
    // signal twice.
    loadCashier();
    loadPart("imprimante", [this, &printer] { savedPrinterName_ = printer.getSavedPrinterName(); });
    loadPart("largeur du papier", [this, &printer] { paperWidthMm_ = printer.getPrinterWidthMm(); });
    emit changed();
}

void PrinterSettingsPageState::loadCashier()
{
    loadPart("caissier", [this] {
        const std::optional<qint64> userId = platform::preferences().getInt(session::kUserIdKey);
        // With no stored user id the cashier card is turned off without calling
        // CaissierService::isEnabled.
        cashiersEnabled_ = userId && CaissierService::isEnabled(*userId);
        activeCaissier_ = CaissierService::getActiveCaissier();
    });
    emit changed();
}

QCoro::Task<void> PrinterSettingsPageState::changeCaissier(QWidget* picker)
{
    QPointer<PrinterSettingsPageState> self(this);
    try {
        const QVariant chosen = co_await ui::navigator().pushForResult(picker);
        // The cashier card is reloaded only when the object still exists and the picker closed
        // with a true result; any other result leaves it unchanged.
        if (self && chosen.toBool())
            loadCashier();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Changement de caissier : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> PrinterSettingsPageState::searchPrinters()
{
    QPointer<PrinterSettingsPageState> self(this);
    // The flag is set and the old list is cleared before the await. If the search fails,
    // `printers` stays empty, so the search still ends with no results instead of staying in
    // progress.
    searching_ = true;
    foundPrinters_.clear();
    emit changed();
    QStringList printers;
    try {
        printers = co_await DesktopPrinterService::instance().listPrinters();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Recherche d'imprimantes : ") + QString::fromUtf8(error.what()));
    }
    // If the object was destroyed during the search, none of its fields are touched.
    if (!self)
        co_return;
    foundPrinters_ = printers;
    searching_ = false;
    emit changed();
}

QCoro::Task<void> PrinterSettingsPageState::selectPrinter(QString name)
{
    QPointer<PrinterSettingsPageState> self(this);
    try {
        // When connectAndSave returns false, the saved name is left unchanged and only the red bar
        // is shown.
        if (!DesktopPrinterService::instance().connectAndSave(name)) {
            ui::showScreenBar(this, QStringLiteral("Échec de connexion à l'imprimante USB"), theme::danger);
            co_return;
        }
        // The name is stored and changed() is emitted before the dialog opens, so the new printer
        // is already in the state while the dialog is shown.
        savedPrinterName_ = name;
        emit changed();
        co_await ui::dialogs().inform(QStringLiteral("Imprimante sélectionnée 🎉"),
                                      QLatin1Char('"') + name + QStringLiteral("\" sera utilisée pour l'impression."));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Choix d'imprimante : ") + QString::fromUtf8(error.what()));
        // The exception may come after the dialog's await, so the bar is shown only if the object
        // still exists.
        if (self)
            ui::showScreenBar(this, QStringLiteral("Échec de connexion à l'imprimante USB"), theme::danger);
    }
}

void PrinterSettingsPageState::setPaperWidth(int millimetres)
{
    try {
        // The service stores the width first; the field changes only if that succeeds, so a failed
        // save leaves the old width in the state.
        DesktopPrinterService::instance().setPrinterWidthMm(millimetres);
        paperWidthMm_ = millimetres;
        emit changed();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Largeur du papier non enregistrée : ") + QString::fromUtf8(error.what()));
        ui::showScreenBar(this, QStringLiteral("Largeur du papier non enregistrée"), theme::danger);
    }
}

void PrinterSettingsPageState::scanBluetooth()
{
    scanning_ = true;
    devices_.clear();
    emit changed();
    try {
        // If listing the devices fails, devices_ stays empty; scanning_ is cleared in either case.
        devices_ = MobilePrinterChannel::getBondedDevices();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur scan: ") + QString::fromUtf8(error.what()));
    }
    scanning_ = false;
    emit changed();
}

QCoro::Task<void> PrinterSettingsPageState::selectDevice(BondedDevice device)
{
    QPointer<PrinterSettingsPageState> self(this);
    try {
        // The MAC is saved before the dialog opens. A failure to save it ends the action without a
        // test print.
        platform::preferences().setString(kPrinterMacKey, device.mac);
        savedMac_ = device.mac;
        emit changed();
        co_await ui::dialogs().inform(QStringLiteral("Connexion réussie 🎉"), QStringLiteral("Votre imprimante est connectée avec succès."));
        if (!self)
            co_return;
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Imprimante Bluetooth non enregistrée : ") + QString::fromUtf8(error.what()));
        co_return;
    }
    try {
        // The test print runs only after the dialog has closed and the object still exists; a
        // failure here is only logged.
        MobilePrinterChannel::printTest(device.mac);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur impression: ") + QString::fromUtf8(error.what()));
    }
}

void PrinterSettingsPageState::setVatEnabled(bool enabled)
{
    vatEnabled_ = enabled;
    emit changed();
}

// Only the text is kept; no changed() is emitted and nothing is parsed until saveVat().
void PrinterSettingsPageState::setVatRateText(const QString& text) { vatRateText_ = text; }

QCoro::Task<void> PrinterSettingsPageState::saveVat()
{
    QPointer<PrinterSettingsPageState> self(this);
    // Example: with VAT off and the field reading "abc", the stored rate is sent again. With VAT
    // on, "abc" is refused with a red bar and nothing is sent.
    std::optional<double> rate = parseRate(vatRateText_);
    if (!rate && !vatEnabled_)
        rate = SettingsService::storedVat().rate; // the hidden field plays no part
    if (!rate) {
        console::line(QStringLiteral("❌ TVA non enregistrée : taux illisible « %1 »").arg(vatRateText_));
        ui::showScreenBar(this, QStringLiteral("Taux de TVA invalide : saisissez un nombre positif, par exemple 16 ou 16,5."),
                          theme::danger);
        co_return;
    }
    try {
        const VatSaveOutcome outcome = co_await SettingsService::saveVatSettings({vatEnabled_, *rate});
        if (!self)
            co_return;
        // Refused and NoUser show no bar here.
        switch (outcome) {
        case VatSaveOutcome::SavedOffline:
            ui::showScreenBar(this, QStringLiteral("TVA sauvegardée localement (en attente sync)"), theme::warning);
            break;
        case VatSaveOutcome::Accepted:
            ui::showScreenBar(this, QStringLiteral("TVA mise à jour serveur ✔"), theme::success);
            break;
        case VatSaveOutcome::NotDelivered:
            ui::showScreenBar(this, QStringLiteral("Serveur injoignable : TVA sauvegardée localement, envoyée à la prochaine synchronisation"),
                    theme::warning);
            break;
        case VatSaveOutcome::Refused:
        case VatSaveOutcome::NoUser:
            break;
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ TVA non enregistrée : ") + QString::fromUtf8(error.what()));
        if (self)
            ui::showScreenBar(this, QStringLiteral("TVA non enregistrée : ") + QString::fromUtf8(error.what()), theme::danger);
    }
}
