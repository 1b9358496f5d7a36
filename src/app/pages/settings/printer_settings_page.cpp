/*
 * Builds the settings screen as a scrolling column: the USB printer and paper-width card, a
 * Bluetooth scan section, the VAT card, the bonded device rows, the cashier card and a
 * diagnostic-log button. Every tap, toggle and edit is forwarded to PrinterSettingsPageState. The
 * state's changed signal drives render(), which rereads the state, updates the fixed widgets in
 * place and rebuilds the printer and device rows from scratch each time. The cashier picker comes
 * from a process-wide factory set through setCashierPickerFactory; while that factory is empty,
 * the change-cashier button is hidden and clicks on it do nothing.
 */
#include "pages/settings/printer_settings_page.h"

#include "pages/debug_log_page.h"
#include "pages/settings/printer_settings_page_state.h"
#include "ui/app_bar.h"
#include "ui/elided_label.h"
#include "ui/guarded_call.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/toggle_switch.h"
#include "ui/wrapping_button.h"
#include "ui/ui_services.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QString pageStyle()
{
    // arg fills the lowest placeholders left. The first call sets %1 and %2, and the radius fills
    // %3. The five-value call sets %4 to the divider colour (with alpha, hence HexArgb), %5 to
    // secondary text, %6 to blue, %7 to sky and %8 to sky darkened by a factor of 1.4.
    return QStringLiteral(R"(
#printerSettingsPage { background: %1; }
QFrame#settingsCard { background: %2; border-radius: %3px; }
QFrame#divider { background: %4; max-height: 1px; min-height: 1px; }
QLabel#cardTitle { font-size: 17px; font-weight: 700; }
QLabel#secondaryText, QLabel#deviceMac { color: %5; }
QPushButton#printerRow, QPushButton#deviceRow { text-align: left; background: transparent; border-radius: 8px; padding: 0 12px; }
QPushButton#printerRow:hover, QPushButton#deviceRow:hover { background: rgba(255,255,255,0.08); }
QPushButton#deviceRow[saved="true"] { background: rgba(46,125,50,0.35); }
QPushButton#paperWidth58, QPushButton#paperWidth80 { background: transparent; border: 1px solid %8; }
QPushButton#paperWidth58[current="true"], QPushButton#paperWidth80[current="true"] { background: %6; border: 2px solid %7; }
QPushButton#debugLogButton { background: transparent; color: %7; }
)")
        .arg(theme::navyDeep.name(), theme::navyRaised.name())
        .arg(theme::kRadius)
        .arg(theme::divider.name(QColor::HexArgb), theme::textSecondary.name(), theme::blue.name(), theme::sky.name(),
             theme::sky.darker(140).name());
}

QFrame* card()
{
    auto* frame = new QFrame;
    // The object name is what the settingsCard rule in pageStyle matches.
    frame->setObjectName(QStringLiteral("settingsCard"));
    return frame;
}

QFrame* divider()
{
    auto* line = new QFrame;
    // The divider gets its one-pixel height from the divider rule in pageStyle, not from code.
    line->setObjectName(QStringLiteral("divider"));
    return line;
}

// The title wraps and takes the stretch, so a long heading grows downward beside the fixed
// 24-pixel icon.
QWidget* cardHeading(const QString& icon, const QString& title)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icons::icon(icon, theme::sky, 24).pixmap(24, 24));
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setWordWrap(true);
    layout->addWidget(iconLabel);
    layout->addWidget(titleLabel, 1);
    return row;
}

// Full width while the window is wide; on a narrow one its text wraps rather than widen the screen.
QPushButton* wideButton(const QString& objectName, const QString& icon, const QString& text)
{
    // An empty icon name gives a null QIcon, so text-only buttons such as the paper widths show no
    // icon.
    auto* button = new WrappingButton(icon.isEmpty() ? QIcon() : icons::icon(icon), text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Removes the rows of `list`; later, since one of them may be delivering the tap that changed it.
void clearRows(QVBoxLayout* list)
{
    // takeAt(0) returns null once the layout is empty. delete item frees only the layout wrapper.
    // The widget is hidden at once, so it leaves the screen before its deferred deletion.
    while (QLayoutItem* item = list->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
}

void setCurrent(QPushButton* option, bool current)
{
    // Changing a dynamic property does not restyle a widget, so unpolish and polish are needed to
    // make the [current="true"] rules apply again.
    option->setProperty("current", current);
    option->style()->unpolish(option);
    option->style()->polish(option);
}

// There is one factory for the whole process, shared by every page; it stays empty until
// setCashierPickerFactory is called.
PrinterSettingsPage::CashierPickerFactory& cashierPickerFactory()
{
    static PrinterSettingsPage::CashierPickerFactory factory;
    return factory;
}

} // namespace

// A change shows at the next render(), which checks the factory to decide whether to show the
// change-cashier button; clicks read the factory when they happen.
void PrinterSettingsPage::setCashierPickerFactory(CashierPickerFactory factory) { cashierPickerFactory() = std::move(factory); }

PrinterSettingsPage::PrinterSettingsPage(QWidget* parent) : QWidget(parent), state_(new PrinterSettingsPageState(this))
{
    setObjectName(QStringLiteral("printerSettingsPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle());

    auto* debugLog = wideButton(QStringLiteral("debugLogButton"), QStringLiteral("bug_report"), QStringLiteral("Journal de diagnostic"));
    ui::connectSafely(debugLog, &QPushButton::clicked, this, QStringLiteral("Ouverture du journal de diagnostic"),
                      [] { ui::navigator().push(new DebugLogPage); });

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(printerCard());
    column->addWidget(bluetoothSection());
    column->addWidget(vatCard());
    // The device rows live directly in the column, outside any card, between the VAT card and the
    // cashier card.
    deviceRows_ = new QVBoxLayout;
    deviceRows_->setSpacing(4);
    column->addLayout(deviceRows_);
    column->addWidget(cashierCard());
    column->addWidget(debugLog, 0, Qt::AlignLeft);
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("settingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // narrow windows wrap, never scroll sideways
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Paramètres ")));
    layout->addWidget(scroll, 1);

    // changed is connected before load(), so any change signalled during loading reaches render().
    connect(state_, &PrinterSettingsPageState::changed, this, &PrinterSettingsPage::render);
    state_->load();
}

QFrame* PrinterSettingsPage::printerCard()
{
    QFrame* frame = card();
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(cardHeading(QStringLiteral("usb"), QStringLiteral("Imprimante USB (desktop)")));

    connectedPrinter_ = new ElidedLabel; // a long printer name is cut, whole in its tooltip
    connectedPrinter_->setObjectName(QStringLiteral("connectedPrinter"));
    layout->addWidget(connectedPrinter_);

    // The button is created without text; render() sets its text from the search state.
    searchButton_ = wideButton(QStringLiteral("searchPrintersButton"), QStringLiteral("search"), QString());
    ui::connectSafely(searchButton_, &QPushButton::clicked, state_, QStringLiteral("Recherche des imprimantes"),
                      [state = state_] { state->searchPrinters(); });
    layout->addWidget(searchButton_);
    searchSpinner_ = new ProgressSpinner(Qt::white, 28);
    layout->addWidget(searchSpinner_, 0, Qt::AlignHCenter);

    printerRows_ = new QVBoxLayout;
    printerRows_->setSpacing(2);
    layout->addLayout(printerRows_);

    auto* widthTitle = new QLabel(QStringLiteral("Largeur du papier"));
    widthTitle->setFont(theme::font(15, QFont::Medium));
    layout->addWidget(widthTitle);
    auto* widths = new QHBoxLayout;
    widths->setSpacing(12);
    width58_ = wideButton(QStringLiteral("paperWidth58"), QString(), QStringLiteral("58 mm"));
    width80_ = wideButton(QStringLiteral("paperWidth80"), QString(), QStringLiteral("80 mm"));
    // Each button sets a fixed width. render() marks a button current only when the state's width
    // is exactly 58 or 80, so any other value leaves both unmarked.
    ui::connectSafely(width58_, &QPushButton::clicked, state_, QStringLiteral("Largeur du papier"),
                      [state = state_] { state->setPaperWidth(58); });
    ui::connectSafely(width80_, &QPushButton::clicked, state_, QStringLiteral("Largeur du papier"),
                      [state = state_] { state->setPaperWidth(80); });
    widths->addWidget(width58_, 1);
    widths->addWidget(width80_, 1);
    layout->addLayout(widths);
    return frame;
}

QWidget* PrinterSettingsPage::bluetoothSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* scan = wideButton(QStringLiteral("scanBluetoothButton"), QStringLiteral("bluetooth"),
                            QStringLiteral("Scanner les imprimantes Bluetooth"));
    ui::connectSafely(scan, &QPushButton::clicked, state_, QStringLiteral("Recherche des imprimantes Bluetooth"),
                      [state = state_] { state->scanBluetooth(); });
    scanSpinner_ = new ProgressSpinner(Qt::white, 28);
    layout->addWidget(divider());
    layout->addWidget(scan);
    layout->addWidget(scanSpinner_, 0, Qt::AlignHCenter);
    layout->addWidget(divider());
    return section;
}

QFrame* PrinterSettingsPage::vatCard()
{
    // The card is kept in a member so render() can hide the whole card while bonded devices are
    // listed.
    vatCard_ = card();
    auto* layout = new QVBoxLayout(vatCard_);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(cardHeading(QStringLiteral("percent"), QStringLiteral("Paramètres TVA")));

    vatSwitch_ = new ToggleSwitch(QStringLiteral("Activer TVA"));
    vatSwitch_->setObjectName(QStringLiteral("vatSwitch"));
    vatSwitch_->setFont(theme::font(16));
    ui::connectSafely(vatSwitch_, &ToggleSwitch::toggled, state_, QStringLiteral("TVA : activation"),
                      [state = state_](bool enabled) { state->setVatEnabled(enabled); });
    layout->addWidget(vatSwitch_);

    vatRate_ = new QLineEdit;
    vatRate_->setObjectName(QStringLiteral("vatRateField"));
    vatRate_->setPlaceholderText(QStringLiteral("Ex: 16"));
    vatRate_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited fires only on user edits, not on setText, so when render() writes the state's
    // text back, that text is not sent to the state again.
    ui::connectSafely(vatRate_, &QLineEdit::textEdited, state_, QStringLiteral("TVA : taux"),
                      [state = state_](const QString& text) { state->setVatRateText(text); });
    layout->addWidget(vatRate_);

    auto* save = wideButton(QStringLiteral("saveVatButton"), QStringLiteral("save"), QStringLiteral("Enregistrer TVA"));
    ui::connectSafely(save, &QPushButton::clicked, state_, QStringLiteral("Enregistrement de la TVA"),
                      [state = state_] { state->saveVat(); });
    layout->addWidget(save);
    return vatCard_;
}

QFrame* PrinterSettingsPage::cashierCard()
{
    cashierCard_ = card();
    auto* layout = new QVBoxLayout(cashierCard_);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(cardHeading(QStringLiteral("badge"), QStringLiteral("Caisse")));
    cashierName_ = new QLabel;
    cashierName_->setObjectName(QStringLiteral("activeCashier"));
    layout->addWidget(cashierName_);
    changeCashier_ = wideButton(QStringLiteral("changeCashierButton"), QStringLiteral("swap_horiz"), QStringLiteral("Changer de caissier"));
    ui::connectSafely(changeCashier_, &QPushButton::clicked, state_, QStringLiteral("Changer de caissier"), [state = state_] {
        runGuarded(QStringLiteral("Changer de caissier"), [state] {
            // The factory is read at click time, so a factory set after the page was built is
            // still used; when it is empty, the click does nothing.
            if (const CashierPickerFactory& make = cashierPickerFactory())
                state->changeCaissier(make());
        });
    });
    layout->addWidget(changeCashier_);
    return cashierCard_;
}

void PrinterSettingsPage::render()
{
    const std::optional<QString>& saved = state_->savedPrinterName();
    connectedPrinter_->setVisible(saved.has_value());
    // The label is shown only when a printer is saved; its full text is "Connectée : " followed by
    // the name.
    connectedPrinter_->setFullText(saved ? QStringLiteral("Connectée : ") + *saved : QString());
    searchButton_->setText(state_->isSearching() ? QStringLiteral("Recherche en cours...") : QStringLiteral("Rechercher une imprimante USB"));
    // The button is disabled while searching, so a second search cannot start; the spinner shows
    // in the same case.
    searchButton_->setEnabled(!state_->isSearching());
    searchSpinner_->setVisible(state_->isSearching());
    renderPrinters();
    setCurrent(width58_, state_->paperWidthMm() == 58);
    setCurrent(width80_, state_->paperWidthMm() == 80);

    scanSpinner_->setVisible(state_->isScanning());
    // The VAT card is visible only while the state lists no bonded devices.
    vatCard_->setVisible(state_->devices().isEmpty());
    // The switch is set only when it disagrees with the state, so a render caused by the switch's
    // own toggle leaves it as it is.
    if (vatSwitch_->isChecked() != state_->vatEnabled())
        vatSwitch_->setChecked(state_->vatEnabled());
    // A focused field keeps the user's text, so a render during typing does not reset the text or
    // the cursor.
    if (!vatRate_->hasFocus() && vatRate_->text() != state_->vatRateText())
        vatRate_->setText(state_->vatRateText());
    vatRate_->setVisible(state_->vatEnabled());
    renderDevices();

    cashierCard_->setVisible(state_->cashiersEnabled());
    // The button is shown only once a picker factory has been set.
    changeCashier_->setVisible(static_cast<bool>(cashierPickerFactory()));
    const std::optional<ActiveCaissier>& cashier = state_->activeCaissier();
    cashierName_->setText(cashier ? QStringLiteral("Caissier actif : ") + cashier->nom : QStringLiteral("Aucun caissier sélectionné"));
}

void PrinterSettingsPage::renderPrinters()
{
    clearRows(printerRows_);
    for (const QString& name : state_->foundPrinters()) {
        // Comparing the optional with the name is true only when a printer is saved and its name
        // is exactly this one.
        const bool saved = state_->savedPrinterName() == name;
        auto* row = new QPushButton(icons::icon(QStringLiteral("print")), name);
        row->setObjectName(QStringLiteral("printerRow"));
        row->setCursor(Qt::PointingHandCursor);
        row->setToolTip(name);
        // A long name is cut at the row's end rather than widen the screen.
        row->setSizePolicy(QSizePolicy::Ignored, row->sizePolicy().verticalPolicy());
        // The trailing icon is a child of the row, laid out after a stretch, so it sits at the
        // right edge; the 12-pixel right margin matches the row's padding in pageStyle.
        auto* trailing = new QLabel(row);
        const QString mark = saved ? QStringLiteral("check_circle") : QStringLiteral("chevron_right");
        trailing->setObjectName(saved ? QStringLiteral("savedMark") : QStringLiteral("chevron"));
        trailing->setPixmap(icons::icon(mark, saved ? theme::success : theme::textSecondary, 24).pixmap(24, 24));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 12, 0);
        rowLayout->addStretch();
        rowLayout->addWidget(trailing);
        ui::connectSafely(row, &QPushButton::clicked, state_, QStringLiteral("Choix de l’imprimante"),
                          [state = state_, name] { state->selectPrinter(name); });
        printerRows_->addWidget(row);
    }
}

void PrinterSettingsPage::renderDevices()
{
    clearRows(deviceRows_);
    for (const BondedDevice& device : state_->devices()) {
        const bool saved = state_->savedMac() == device.mac;
        auto* row = new QPushButton;
        row->setObjectName(QStringLiteral("deviceRow"));
        // The property is set before the row is first styled, so the saved rule in pageStyle
        // applies without a repolish.
        row->setProperty("saved", saved);
        row->setMinimumHeight(64);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(12, 6, 12, 6);
        auto* icon = new QLabel;
        icon->setPixmap(icons::icon(QStringLiteral("print"), Qt::white, 24).pixmap(24, 24));
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(device.name));
        auto* mac = new QLabel(device.mac);
        mac->setObjectName(QStringLiteral("deviceMac"));
        texts->addWidget(mac);
        rowLayout->addWidget(icon);
        rowLayout->addLayout(texts, 1);
        // Only the saved device gets a check icon after its texts.
        if (saved) {
            auto* check = new QLabel;
            check->setPixmap(icons::icon(QStringLiteral("check_circle"), theme::success, 24).pixmap(24, 24));
            rowLayout->addWidget(check);
        }
        ui::connectSafely(row, &QPushButton::clicked, state_, QStringLiteral("Choix de l’imprimante Bluetooth"),
                          [state = state_, device] { state->selectDevice(device); });
        deviceRows_->addWidget(row);
    }
}
