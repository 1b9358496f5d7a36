#include "pos/pos_home_page.h"

#include "platform/console.h"
#include "pos/bottom_cart_bar.h"
#include "pos/cart_panel.h"
#include "pos/category_strip.h"
#include "pos/pos_home_state.h"
#include "pos/price_dialog.h"
#include "pos/tables/server_name_dialog.h"
#include "pos/tables/tables_sheet.h"
#include "pos/till_product_grid.h"
#include "pos/till_title_bar.h"
#include "ui/icon_text_field.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QWidget* emptyGridBox()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("emptyGrid"));
    auto* icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("inventory_2"), theme::textSecondary, 56).pixmap(56, 56));
    auto* title = new QLabel(QStringLiteral("Aucun produit trouvé"));
    title->setFont(theme::font(18, QFont::Medium));
    auto* hint = new QLabel(QStringLiteral("Essayez une autre recherche ou catégorie."));
    hint->setObjectName(QStringLiteral("emptyGridHint"));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    for (QLabel* label : {icon, title, hint}) {
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    layout->addStretch();
    return box;
}

} // namespace

POSHomePage::POSHomePage(QWidget* parent)
    : QWidget(parent), state_(new POSHomePageState(*this, this)), titleBar_(new TillTitleBar(*state_)),
      body_(new QStackedLayout), content_(new QWidget), search_(nullptr), categories_(new CategoryStrip),
      grid_(new TillProductGrid(*state_)), emptyGrid_(emptyGridBox()), gridStack_(new QStackedLayout),
      cartPanel_(new CartPanel(*state_)), bottomBar_(new BottomCartBar(*state_))
{
    setObjectName(QStringLiteral("posHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posHomePage { background: %1; } #emptyGridHint { color: %2; }")
                      .arg(theme::navyDeep.name(), theme::textSecondary.name()));

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("tillLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(Qt::white, 44), 0, Qt::AlignCenter);

    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCatalogueColumn(), 3);
    row->addWidget(cartPanel_, 2);

    body_->addWidget(loading);
    body_->addWidget(content_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar_);
    layout->addLayout(body_, 1);
    layout->addWidget(bottomBar_);

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    connect(titleBar_, &TillTitleBar::lockRequested, this, [this] { state_->lockCashRegister(); });
    connect(bottomBar_, &BottomCartBar::openRequested, this, [this] { openCartSheet(); });
    connect(cartPanel_, &CartPanel::editPriceRequested, this, [this](int line) { editPrice(line); });
    connect(categories_, &CategoryStrip::categoryChosen, state_, &POSHomePageState::selectCategory);
    connect(state_, &POSHomePageState::loadingChanged, this, &POSHomePage::renderLoading);
    connect(state_, &POSHomePageState::productsChanged, this, &POSHomePage::renderProducts);
    connect(state_, &POSHomePageState::cartSheetCloseRequested, this, &POSHomePage::closeCartSheet);

    applyLayout();
    renderLoading();
    renderProducts();
    state_->start();
}

QWidget* POSHomePage::buildCatalogueColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("catalogueColumn"));
    auto* searchBox = new IconTextField(QStringLiteral("search"), QStringLiteral("Rechercher un produit..."));
    search_ = searchBox->edit();
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setClearButtonEnabled(true);
    connect(search_, &QLineEdit::textChanged, state_, &POSHomePageState::searchProduct);

    gridStack_->addWidget(grid_);
    gridStack_->addWidget(emptyGrid_);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(6);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(14, 0, 14, 0);
    searchRow->addWidget(searchBox);
    layout->addLayout(searchRow);
    layout->addWidget(categories_);
    layout->addLayout(gridStack_, 1);
    return column;
}

void POSHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void POSHomePage::applyLayout()
{
    wide_ = width() >= kWideLayoutWidth;
    if (cartSheetOpen_) {
        if (wide_)
            closeCartSheet(); // the panel goes back beside the grid once the sheet has closed
        return;
    }
    cartPanel_->setVisible(wide_);
    bottomBar_->setVisible(!wide_ && !state_->isLoading());
}

void POSHomePage::renderLoading()
{
    body_->setCurrentIndex(state_->isLoading() ? 0 : 1);
    bottomBar_->setVisible(!wide_ && !state_->isLoading());
}

void POSHomePage::renderProducts()
{
    categories_->setCategories(state_->availableCategories(), state_->selectedCategory());
    gridStack_->setCurrentWidget(state_->visibleProducts().isEmpty() ? emptyGrid_ : static_cast<QWidget*>(grid_));
}

QCoro::Task<void> POSHomePage::openCartSheet()
{
    if (cartSheetOpen_ || wide_)
        co_return;
    cartSheetOpen_ = true;
    QPointer<POSHomePage> self(this);
    state_->openCart();
    SheetOptions options;
    options.heightFraction = kCartSheetFraction;
    options.fixedHeight = true;
    options.minHeight = kCartSheetMinimumHeight;
    options.owner = this;
    // The panel beside the grid of a wide till is lent to the sheet, and comes back when it closes.
    co_await ui::dialogs().showBottomSheet(cartPanel_, options);
    if (!self)
        co_return;
    cartSheetOpen_ = false;
    applyLayout();
}

void POSHomePage::closeCartSheet()
{
    if (cartSheetOpen_)
        ui::dialogs().close(cartPanel_);
}

QCoro::Task<void> POSHomePage::editPrice(int line)
{
    try {
        co_await state_->editPriceDialog(line);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Prix non modifié : ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<std::optional<QString>> POSHomePage::askUnitPrice(QString initialText)
{
    auto* dialog = new PriceDialog(initialText);
    OverlayOptions options;
    options.owner = this;
    const QVariant answer = co_await ui::dialogs().showDialog(dialog, options);
    if (answer.isNull())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<std::optional<QString>> POSHomePage::askServerName(QStringList knownServers)
{
    auto* dialog = new ServerNameDialog(knownServers);
    OverlayOptions options;
    options.owner = this;
    const QVariant answer = co_await ui::dialogs().showDialog(dialog, options);
    if (answer.isNull())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<TablePick> POSHomePage::pickTable(std::vector<TablesSheetRow> rows, CancelTable cancelTable)
{
    auto* sheet = new TablesSheet(std::move(rows), std::move(cancelTable));
    SheetOptions options;
    options.owner = this;
    const QVariant answer = co_await ui::dialogs().showBottomSheet(sheet, options);
    TablePick pick;
    if (answer.isNull())
        co_return pick;
    if (answer.typeId() == QMetaType::QString && answer.toString() == TablesSheet::kNewTable) {
        pick.kind = TablePick::Kind::NewTable;
        co_return pick;
    }
    bool isNumber = false;
    const qint64 number = answer.toLongLong(&isNumber);
    if (isNumber) {
        pick.kind = TablePick::Kind::Existing;
        pick.number = number;
    }
    co_return pick;
}

QCoro::Task<void> POSHomePage::chooseCashier()
{
    co_return;
}

QCoro::Task<void> POSHomePage::lockTill(qint64, QString, QString)
{
    co_return;
}
