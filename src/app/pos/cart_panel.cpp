#include "pos/cart_panel.h"

#include "formatters.h"
#include "platform/console.h"
#include "pos/cart_line_row.h"
#include "pos/pos_home_state.h"
#include "ui/clear_button.h"
#include "ui/drop_down_box.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/safe_slot.h"
#include "ui/tab_order.h"
#include "ui/theme.h"
#include "ui/theme_till.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* label(const QString& objectName, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    auto* text = new QLabel;
    text->setObjectName(objectName);
    text->setTextFormat(Qt::PlainText);
    text->setFont(theme::font(pixelSize, weight));
    return text;
}

// A hidden line keeps its place: the panel does not jump as the amount is typed.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The payment inputs: as tall as what they hold while the panel has room, scrolled when it has not,
// so that the cart lines above them keep their share of a short window.
class PaymentScrollArea : public QScrollArea {
public:
    PaymentScrollArea()
    {
        setObjectName(QStringLiteral("paymentScroll"));
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
    }

    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int width = viewport()->width() > 0 ? viewport()->width() : content->sizeHint().width();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
        return {content->sizeHint().width(), height};
    }
    QSize minimumSizeHint() const override { return {0, kMinimumHeight}; }

protected:
    bool event(QEvent* event) override
    {
        // Each time the panel being built is put into a bigger piece, the style reaches this area
        // again, and QScrollArea measures all the inputs anew each time (a millisecond apiece). Hidden,
        // nothing is drawn from that measure: it is taken once, when the area shows.
        if (event->type() == QEvent::StyleChange && !isVisible()) {
            styleChangedWhileHidden_ = true;
            return QAbstractScrollArea::event(event);
        }
        if (event->type() == QEvent::Show && styleChangedWhileHidden_) {
            styleChangedWhileHidden_ = false;
            QEvent styleChange(QEvent::StyleChange);
            QScrollArea::event(&styleChange);
        }
        return QScrollArea::event(event);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A row shown or hidden inside changes the height wanted: the panel lays out again.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

private:
    static constexpr int kMinimumHeight = 64; // the amount field, scrolled to
    bool styleChangedWhileHidden_ = false;
};

// The cart lines take what the payment inputs leave, never less than a few full lines.
class CartLinesArea : public QScrollArea {
public:
    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override { return {QScrollArea::minimumSizeHint().width(), minimumHeight()}; }
};

} // namespace

CartPanel::CartPanel(POSHomePageState& state, QWidget* parent)
    : QFrame(parent), state_(state), linesArea_(new CartLinesArea), lines_(new QWidget),
      linesLayout_(new QVBoxLayout(lines_)), emptyCart_(label(QStringLiteral("emptyCart"), 16)),
      subtotal_(label(QStringLiteral("subtotal"), 16)), vat_(label(QStringLiteral("vatAmount"), 16)),
      total_(label(QStringLiteral("total"), 28, QFont::Bold)), modes_(new QButtonGroup(this)),
      cash_(new QRadioButton(QStringLiteral("Cash (espèces)"))),
      electronic_(new QRadioButton(QStringLiteral("Mobile Money / Carte"))), currency_(new ui::DropDownBox),
      rate_(label(QStringLiteral("appliedRate"), 14)), received_(new QLineEdit),
      receivedEquivalent_(label(QStringLiteral("receivedEquivalent"), 15)),
      rateError_(label(QStringLiteral("rateError"), 14)), change_(label(QStringLiteral("change"), 22, QFont::Bold)),
      changeEquivalent_(label(QStringLiteral("changeEquivalent"), 15)), pay_(new QPushButton),
      tableBanner_(new QFrame), tableLabel_(label(QStringLiteral("tableBannerLabel"), 16, QFont::Medium)),
      tableButtons_(new QWidget), tables_(new QPushButton), saveTable_(new QPushButton(QStringLiteral("Enregistrer"))),
      printOrder_(new QPushButton(QStringLiteral("IMPRIMER LA COMMANDE")))
{
    setObjectName(QStringLiteral("cartPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // One sheet for the panel and everything in it, lines included.
    setStyleSheet(QStringLiteral(
        "#cartPanel { background: %1; }"
        "#cartLine { background: %2; border-radius: 10px; }"
        "#paymentBox { border: 1px solid rgba(255,255,255,0.18); border-radius: 10px; }"
        "#total { color: %3; } #rateError { color: #FF8A80; } #appliedRate, #receivedEquivalent, "
        "#changeEquivalent, #emptyCart { color: %4; }"
        "QRadioButton { min-height: 40px; spacing: 8px; } QRadioButton::indicator { width: 20px; height: 20px; }"
        "QComboBox { min-height: 44px; padding: 0 12px; border-radius: 8px; border: 1px solid #3A5A80;"
        "  background: #0F3056; color: white; }"
        "QComboBox QAbstractItemView { background: #0F3056; color: white; selection-background-color: %5; }"
        "#payButton { min-height: 64px; font-size: 22px; font-weight: bold; border-radius: 12px; background: %6; }"
        "#payButton:hover { background: #388E3C; } #payButton:disabled { background: #3A4A5E; color: #8A99AA; }"
        // The same border width with and without the focus: taking it must not grow the field.
        "#receivedField { min-height: 52px; font-size: 22px; border: 2px solid #3A5A80; }"
        "#receivedField:focus { border-color: %5; }"
        "#tableBanner { background: rgba(255,183,77,0.14); border: 1px solid %7; border-radius: 10px; }"
        "#tableBannerLabel, #tableBannerIcon { color: %7; }"
        "#tablesButton, #saveTableButton { background: transparent; border: 1px solid %5; }"
        "#tablesButton:disabled, #saveTableButton:disabled { border-color: #3A4A5E; }"
        "#printOrderButton { background: %8; } #printOrderButton:disabled { background: #3A4A5E; }")
                      .arg(theme::navy.name(), theme::tileSurface.name(), theme::totalGreen.name(),
                           theme::textSecondary.name(), theme::sky.name(), theme::success.name(),
                           theme::tableOrange.name(), theme::warning.name()));

    auto* title = label(QStringLiteral("cartTitle"), 22, QFont::Bold);
    title->setText(QStringLiteral("Panier"));

    lines_->setObjectName(QStringLiteral("cartLines"));
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(6);
    linesLayout_->addWidget(emptyCart_);
    linesLayout_->addStretch();
    emptyCart_->setText(QStringLiteral("Panier vide"));
    emptyCart_->setAlignment(Qt::AlignCenter);
    emptyCart_->setMinimumHeight(60);
    linesArea_->setObjectName(QStringLiteral("cartLinesArea"));
    linesArea_->setWidget(lines_);
    linesArea_->setWidgetResizable(true);
    linesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lines_->setAutoFillBackground(false);
    linesArea_->viewport()->setAutoFillBackground(false);

    linesArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    linesArea_->setMinimumHeight(kLinesInView * CartLineRow::kHeight + (kLinesInView - 1) * linesLayout_->spacing());

    // The table being served sits beside the title, so that taking or leaving a table moves nothing.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("cartHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(12);
    headerRow->addWidget(title);
    headerRow->addWidget(buildTableBanner(), 1);

    // The payment inputs scroll on a short window; the totals above them and the buttons below stay.
    paymentScroll_ = new PaymentScrollArea;
    paymentScroll_->setWidget(buildPaymentInputs());
    paymentScroll_->widget()->setAutoFillBackground(false);

    // Only the lines and the payment inputs give or take height; the rest keeps the height it asks.
    QWidget* totals = buildTotals();
    QWidget* actions = buildActions();
    for (QWidget* pinned : {header, totals, actions})
        pinned->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(header);
    layout->addWidget(linesArea_, 1);
    layout->addWidget(totals);
    layout->addWidget(paymentScroll_);
    layout->addWidget(actions);

    connect(&state_, &POSHomePageState::cartChanged, this, &CartPanel::render);
    render();
}

QWidget* CartPanel::buildPaymentInputs()
{
    auto* inputs = new QWidget;
    inputs->setObjectName(QStringLiteral("paymentInputs"));
    auto* layout = new QVBoxLayout(inputs);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("paymentBox"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 6, 12, 6);
    boxLayout->setSpacing(0);
    auto* boxTitle = label(QStringLiteral("paymentModeTitle"), 13, QFont::Medium);
    boxTitle->setText(QStringLiteral("Mode de paiement"));
    cash_->setObjectName(QStringLiteral("cashMode"));
    electronic_->setObjectName(QStringLiteral("electronicMode"));
    modes_->addButton(cash_);
    modes_->addButton(electronic_);
    // Side by side, or one above the other on a narrow sheet.
    auto* radios = new QWidget;
    auto* radiosFlow = new FlowLayout(radios, 24, 0);
    radiosFlow->addWidget(cash_);
    radiosFlow->addWidget(electronic_);
    boxLayout->addWidget(boxTitle);
    boxLayout->addWidget(radios);
    layout->addWidget(box);
    ui::connectSafely(cash_, &QRadioButton::toggled, this, QStringLiteral("Mode de paiement"), [this](bool on) {
        if (on)
            state_.setPaymentMode(POSHomePageState::kCash);
    });
    ui::connectSafely(electronic_, &QRadioButton::toggled, this, QStringLiteral("Mode de paiement"), [this](bool on) {
        if (on)
            state_.setPaymentMode(POSHomePageState::kElectronic);
    });

    // The rate applied reads under the currency's title, in a place kept for it.
    auto* currencyRow = new QHBoxLayout;
    currencyRow->setSpacing(12);
    auto* currencyTexts = new QVBoxLayout;
    currencyTexts->setSpacing(0);
    auto* currencyLabel = label(QStringLiteral("paymentCurrencyTitle"), 15);
    currencyLabel->setText(QStringLiteral("Devise remise par le client"));
    currencyLabel->setWordWrap(true);
    rate_->setWordWrap(true);
    keepPlaceWhenHidden(rate_);
    currencyTexts->addWidget(currencyLabel);
    currencyTexts->addWidget(rate_);
    currency_->setObjectName(QStringLiteral("paymentCurrency"));
    currency_->addItem(QStringLiteral("CDF (FC)"), QStringLiteral("CDF"));
    currency_->addItem(QStringLiteral("USD ($)"), QStringLiteral("USD"));
    currency_->setCursor(Qt::PointingHandCursor);
    currencyRow->addLayout(currencyTexts, 1);
    currencyRow->addWidget(currency_, 0, Qt::AlignVCenter);
    layout->addLayout(currencyRow);
    ui::connectSafely(currency_, &QComboBox::activated, this, QStringLiteral("Devise du paiement"), [this](int index) {
        state_.setPaymentCurrency(currency_->itemData(index).toString());
        received_->setFocus(); // the typed amount now counts in the new currency: back to it
        bringAmountIntoView();
    });

    received_->setObjectName(QStringLiteral("receivedField"));
    received_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), received_));
    received_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    ui::addClearButton(received_);
    layout->addWidget(received_);
    ui::connectSafely(received_, &QLineEdit::textEdited, this, QStringLiteral("Montant reçu"),
                      [this](const QString& text) { state_.setReceivedText(text); });
    ui::connectSafely(received_, &QLineEdit::returnPressed, this, QStringLiteral("Paiement"), [this] { pay(); });

    // What the amount typed gives: its place is kept from the start, so that typing moves nothing.
    results_ = new QWidget;
    results_->setObjectName(QStringLiteral("paymentResults"));
    auto* results = new QVBoxLayout(results_);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(4);
    for (QLabel* line : {receivedEquivalent_, rateError_, change_, changeEquivalent_}) {
        line->setWordWrap(true);
        if (line != rateError_) // kept only while the rate is wrong, see render()
            keepPlaceWhenHidden(line);
    }
    results->addWidget(receivedEquivalent_);
    results->addWidget(rateError_);
    results->addWidget(change_);
    results->addWidget(changeEquivalent_);
    layout->addWidget(results_);
    received_->installEventFilter(this);
    return inputs;
}

QWidget* CartPanel::buildTotals()
{
    auto* totals = new QWidget;
    totals->setObjectName(QStringLiteral("cartTotals"));
    auto* layout = new QVBoxLayout(totals);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Sub-total and VAT share a line while it is wide enough.
    auto* figures = new QWidget;
    auto* flow = new FlowLayout(figures, 24, 2);
    flow->addWidget(subtotal_);
    flow->addWidget(vat_);
    layout->addWidget(figures);
    total_->setWordWrap(true);
    layout->addWidget(total_);
    return totals;
}

QWidget* CartPanel::buildActions()
{
    auto* actions = new QWidget;
    actions->setObjectName(QStringLiteral("cartActions"));
    auto* layout = new QVBoxLayout(actions);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    pay_->setObjectName(QStringLiteral("payButton"));
    pay_->setCursor(Qt::PointingHandCursor);
    pay_->setIcon(icons::icon(QStringLiteral("point_of_sale"), Qt::white, 28));
    pay_->setIconSize(QSize(28, 28));
    keepPlaceWhenHidden(pay_);
    layout->addWidget(buildTableButtons());
    layout->addWidget(pay_);
    ui::connectSafely(pay_, &QPushButton::clicked, this, QStringLiteral("Paiement"), [this] { pay(); });
    return actions;
}

bool CartPanel::eventFilter(QObject* watched, QEvent* event)
{
    // On a short panel the amount field and what it gives come into view together when it takes
    // the focus, before anything is typed.
    if (watched == received_ && event->type() == QEvent::FocusIn)
        bringAmountIntoView();
    return QFrame::eventFilter(watched, event);
}

void CartPanel::bringAmountIntoView()
{
    paymentScroll_->ensureWidgetVisible(results_, 0, 0);
    paymentScroll_->ensureWidgetVisible(received_, 0, 0);
}

QWidget* CartPanel::buildTableBanner()
{
    tableBanner_->setObjectName(QStringLiteral("tableBanner"));
    auto* icon = label(QStringLiteral("tableBannerIcon"), 22);
    icon->setFont(icons::font(22));
    icon->setText(icons::glyph(QStringLiteral("restaurant")));
    auto* leave = new QToolButton;
    leave->setObjectName(QStringLiteral("leaveTableButton"));
    leave->setIcon(icons::icon(QStringLiteral("close"), theme::tableOrange));
    leave->setToolTip(QStringLiteral("Quitter la table"));
    leave->setAccessibleName(QStringLiteral("Quitter la table"));
    leave->setCursor(Qt::PointingHandCursor);
    leave->setFixedSize(44, 44);
    tableBanner_->setFixedHeight(48);
    auto* row = new QHBoxLayout(tableBanner_);
    row->setContentsMargins(12, 0, 2, 0);
    row->setSpacing(10);
    row->addWidget(icon);
    row->addWidget(tableLabel_, 1);
    row->addWidget(leave);
    ui::connectSafely(leave, &QToolButton::clicked, this, QStringLiteral("Sortie de la table"),
                      [this] { state_.leaveCurrentTable(); });
    return tableBanner_;
}

QWidget* CartPanel::buildTableButtons()
{
    tableButtons_->setObjectName(QStringLiteral("tableButtons"));
    tables_->setObjectName(QStringLiteral("tablesButton"));
    tables_->setIcon(icons::icon(QStringLiteral("table_bar")));
    saveTable_->setObjectName(QStringLiteral("saveTableButton"));
    saveTable_->setIcon(icons::icon(QStringLiteral("save")));
    printOrder_->setObjectName(QStringLiteral("printOrderButton"));
    printOrder_->setIcon(icons::icon(QStringLiteral("receipt_long")));
    for (QPushButton* button : {tables_, saveTable_, printOrder_})
        button->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(tables_, 1);
    row->addWidget(saveTable_, 1);
    auto* layout = new QVBoxLayout(tableButtons_);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    layout->addLayout(row);
    layout->addWidget(printOrder_);
    ui::connectSafely(tables_, &QPushButton::clicked, this, QStringLiteral("Choix de la table"),
                      [this] { state_.openTablesPicker(); });
    ui::connectSafely(saveTable_, &QPushButton::clicked, this, QStringLiteral("Enregistrement de la table"),
                      [this] { state_.saveCurrentTable(); });
    ui::connectSafely(printOrder_, &QPushButton::clicked, this, QStringLiteral("Impression de la commande"),
                      [this] { state_.printOrder(); });
    return tableButtons_;
}

void CartPanel::renderTables()
{
    const bool tablesMode = state_.tablesModeEnabled();
    const QString table = state_.currentTableLabel();
    // In tables mode the title's line keeps the banner's height, so that a table taken moves nothing.
    QSizePolicy bannerPolicy = tableBanner_->sizePolicy();
    bannerPolicy.setRetainSizeWhenHidden(tablesMode);
    tableBanner_->setSizePolicy(bannerPolicy);
    tableBanner_->setVisible(!table.isEmpty());
    tableLabel_->setText(table);

    const bool processing = state_.isProcessing();
    const bool empty = state_.cart().isEmpty();
    tableButtons_->setVisible(tablesMode);
    tables_->setText(state_.openTablesCount() > 0 ? QStringLiteral("Tables (%1)").arg(state_.openTablesCount())
                                                  : QStringLiteral("Tables"));
    tables_->setEnabled(!processing);
    saveTable_->setEnabled(!empty && !processing);
    printOrder_->setVisible(tablesMode && !table.isEmpty() && !empty);
    printOrder_->setEnabled(!processing);
}

void CartPanel::pay()
{
    if (!pay_->isVisible() || !pay_->isEnabled())
        return;
    state_.printSale(); // runs on by itself; it reports its own outcome
}

void CartPanel::renderLines()
{
    const std::vector<CartItem>& lines = state_.cart().lines();
    const QString currencyLabel = state_.money().currencyLabel();
    while (rows_.size() > lines.size()) {
        rows_.back()->deleteLater();
        rows_.pop_back();
    }
    const size_t kept = rows_.size();
    while (rows_.size() < lines.size()) {
        auto* row = new CartLineRow;
        connect(row, &CartLineRow::editPrice, this, &CartPanel::editPriceRequested);
        connect(row, &CartLineRow::remove, &state_, &POSHomePageState::removeLine);
        connect(row, &CartLineRow::decrease, &state_, &POSHomePageState::decreaseQuantity);
        connect(row, &CartLineRow::increase, &state_, &POSHomePageState::increaseQuantity);
        linesLayout_->insertWidget(static_cast<int>(rows_.size()), row);
        rows_.push_back(row);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        rows_[i]->setLine(static_cast<int>(i), lines[i], currencyLabel);
    emptyCart_->setVisible(lines.empty());
    // New rows are made after the payment inputs: Tab reads them after the rows kept, before the inputs.
    QWidget* previous = kept == 0 ? static_cast<QWidget*>(linesArea_) : rows_[kept - 1]->tabStops().last();
    for (size_t i = kept; i < rows_.size(); ++i)
        previous = ui::chainTabOrder(previous, rows_[i]->tabStops());
}

void CartPanel::renderPaymentResults(const TillMoney& money)
{
    const QString unit = QLatin1Char(' ') + money.currencyLabel();
    const QString paymentUnit = QLatin1Char(' ') + money.paymentCurrencyLabel();
    const bool hasCart = !state_.cart().isEmpty();
    const bool typed = money.receivedAmount != 0;
    receivedEquivalent_->setVisible(typed && money.usesCurrencyConversion());
    receivedEquivalent_->setText(QStringLiteral("Équivalent reçu : ")
                                 + Formatters::money(money.receivedInMainCurrency(), money.mainCurrency));
    // A wrong rate is known before anything is typed: its line is kept from then on.
    const QString problem = state_.paymentProblem();
    QSizePolicy errorPolicy = rateError_->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(!problem.isEmpty());
    rateError_->setSizePolicy(errorPolicy);
    rateError_->setVisible((typed || hasCart) && !problem.isEmpty());
    rateError_->setText(problem);

    const std::optional<POSHomePageState::SaleChange>& lastSale = state_.lastSaleChange();
    if (!hasCart && !typed && lastSale) {
        // The sale just paid: its change stays in sight until the next cart action.
        change_->setVisible(true);
        change_->setText(QStringLiteral("Monnaie à rendre : ") + lastSale->change);
        changeEquivalent_->setVisible(!lastSale->equivalent.isEmpty());
        changeEquivalent_->setText(QStringLiteral("Équivalent : ") + lastSale->equivalent);
        return;
    }
    const bool valid = problem.isEmpty();
    const QString amountDue = money.amountDueInPaymentCurrency();
    if (!typed && hasCart && valid && money.usesCurrencyConversion() && !amountDue.isEmpty()) {
        // Paid in the other currency: what to ask for, in the line the change takes once it is typed.
        change_->setVisible(true);
        change_->setText(QStringLiteral("À payer : ") + amountDue + paymentUnit);
        changeEquivalent_->setVisible(false);
        return;
    }
    const QString missing = money.missingInPaymentCurrency();
    change_->setVisible(typed && valid);
    // Too little typed reads as what is missing, never as a negative change.
    change_->setText(missing.isEmpty() ? QStringLiteral("Monnaie à rendre : ") + money.changeForReceipt() + unit
                                       : QStringLiteral("Montant manquant : ") + missing + paymentUnit);
    changeEquivalent_->setVisible(typed && valid && missing.isEmpty() && money.usesCurrencyConversion());
    changeEquivalent_->setText(QStringLiteral("Équivalent : ") + money.changeOtherCurrencyForReceipt() + QLatin1Char(' ')
                               + money.otherCurrencyCode());
}

void CartPanel::render()
{
    renderLines();
    const TillMoney money = state_.money();
    const QString unit = QLatin1Char(' ') + money.currencyLabel();

    subtotal_->setText(QStringLiteral("Sous-total: ") + Formatters::formatNumber(money.total) + unit);
    vat_->setVisible(money.tvaEnabled);
    vat_->setText(QStringLiteral("TVA (%1%): ").arg(money.vatRateText()) + Formatters::formatNumber(money.tvaAmount()) + unit);
    total_->setText(QStringLiteral("TOTAL: ")
                    + Formatters::formatNumber(money.tvaEnabled ? money.totalTTC() : money.total) + unit);

    QAbstractButton* mode = state_.paymentMode() == POSHomePageState::kElectronic ? electronic_ : cash_;
    if (!mode->isChecked())
        mode->setChecked(true);
    const int currencyIndex = currency_->findData(money.paymentCurrency);
    if (currency_->currentIndex() != currencyIndex)
        currency_->setCurrentIndex(currencyIndex);

    rate_->setVisible(money.usesCurrencyConversion());
    rate_->setText(QStringLiteral("Taux appliqué : 1 USD = ") + Formatters::formatNumber(money.usdRate) + QStringLiteral(" FC"));
    received_->setPlaceholderText(QStringLiteral("Montant reçu en ") + money.paymentCurrencyLabel());
    if (received_->text() != state_.receivedText())
        received_->setText(state_.receivedText());

    renderPaymentResults(money);

    pay_->setVisible(!state_.cart().isEmpty());
    pay_->setText(QLatin1Char(' ') + state_.payButtonLabel());
    pay_->setEnabled(state_.canPay());
    renderTables();
}
