#include "pos/pos_home_page.h"

#include "formatters.h"
#include "pages/caissiers/cashier_lock_page.h"
#include "pages/caissiers/select_caissier_page.h"
#include "platform/console.h"
#include "pos/bottom_cart_bar.h"
#include "pos/cart_panel.h"
#include "pos/catalogue/product_grid.h"
#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "pos/category_strip.h"
#include "pos/menu/till_drawer.h"
#include "pos/menu/till_menu_entries.h"
#include "pos/pos_home_state.h"
#include "pos/price_dialog.h"
#include "ui/pull_to_refresh.h"
#include "pos/tables/server_name_dialog.h"
#include "pos/tables/tables_sheet.h"
#include "pos/till_title_bar.h"
#include "ui/clear_button.h"
#include "ui/drawer_host.h"
#include "ui/icon_text_field.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

POSHomePage::POSHomePage(QWidget* parent) : QWidget(parent), state_(new POSHomePageState(*this, this))
{
    setObjectName(QStringLiteral("posHomePage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#posHomePage { background: %1; }").arg(theme::navyDeep.name()));

    // Built from the top down, each piece made in its place: a finished piece put under another one
    // is restyled by Qt, all of it, and again at each level it goes up. The order in which the pieces
    // are made is the order of the Tab key.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    titleBar_ = new TillTitleBar(*state_, this);
    layout->addWidget(titleBar_);
    body_ = new QStackedLayout;
    layout->addLayout(body_, 1);

    auto* loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("tillLoading"));
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressSpinner(Qt::white, 44), 0, Qt::AlignCenter);
    body_->addWidget(loading);

    content_ = new QWidget(this);
    body_->addWidget(content_);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCatalogueColumn(content_), 3);
    cartPanel_ = new CartPanel(*state_, content_);
    row->addWidget(cartPanel_, 2);
    // Made last, so that Tab reaches it after the panel.
    bottomBar_ = new BottomCartBar(*state_, this);
    layout->addWidget(bottomBar_);

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    ui::connectSafely(find, &QShortcut::activated, this, QStringLiteral("Recherche de produit"), [this] {
        search_->setFocus(Qt::ShortcutFocusReason);
        search_->selectAll();
    });
    connect(titleBar_, &TillTitleBar::lockRequested, this, [this] { state_->lockCashRegister(); });
    connect(titleBar_, &TillTitleBar::syncRequested, this, [this] { state_->fullSynchronisation(); });
    connect(bottomBar_, &BottomCartBar::openRequested, this, [this] { openCartSheet(); });
    connect(cartPanel_, &CartPanel::editPriceRequested, this, [this](int line) { editPrice(line); });
    connect(categories_, &CategoryStrip::categoryChosen, state_, &POSHomePageState::selectCategory);
    connect(grid_, &ProductGrid::productActivated, this,
            [this](int position) { state_->addToCart(grid_->model()->productAt(position)); });
    connect(state_, &POSHomePageState::cartChanged, this, &POSHomePage::renderBadges);
    connect(state_, &POSHomePageState::loadingChanged, this, &POSHomePage::renderLoading);
    connect(state_, &POSHomePageState::productsChanged, this, &POSHomePage::renderProducts);
    connect(state_, &POSHomePageState::cartSheetCloseRequested, this, &POSHomePage::closeCartSheet);
    connect(state_, &POSHomePageState::activityModeChanged, this, &POSHomePage::dropMenu);
    connect(state_, &POSHomePageState::searchCleared, this, [this] {
        if (!search_->text().isEmpty())
            search_->clear();
    });

    pull_ = new PullToRefresh(grid_->view());
    connect(pull_, &PullToRefresh::refreshRequested, this, [this] { pullToSynchronise(); });

    // The menu is built on its first opening, after the start has read the activity mode its entries
    // depend on: a till that opens does not pay for a drawer nobody has asked for yet.
    ui::connectSafely(titleBar_->menuButton(), &QToolButton::clicked, this, QStringLiteral("Ouverture du menu"),
                      [this] { openDrawer(); });

    applyLayout();
    renderLoading();
    renderProducts();
    state_->start();
}

void POSHomePage::openDrawer()
{
    if (!drawer_)
        buildDrawer();
    drawer_->open();
}

void POSHomePage::buildDrawer()
{
    menu_ = new TillDrawer(tillMenuEntries(*this));
    drawer_ = new DrawerHost(this, menu_);
    connect(menu_, &TillDrawer::closeRequested, drawer_, &DrawerHost::close);
    connect(menu_, &TillDrawer::tablesModeWanted, this, [this](bool enabled) { state_->setTablesMode(enabled); });
    connect(menu_, &TillDrawer::signOutRequested, this, [this] { state_->signOut(); });
    connect(menu_, &TillDrawer::entryFailed, this, [this](const QString& message) {
        SnackBarRequest request;
        request.text = message;
        request.background = theme::danger;
        request.owner = QPointer<QWidget>(this);
        ui::messages().showSnackBar(request);
    });
    connect(state_, &POSHomePageState::headerChanged, menu_, [this] { renderDrawer(); });
    connect(state_, &POSHomePageState::cartChanged, menu_, [this] { renderDrawer(); });
    renderDrawer();
}

void POSHomePage::dropMenu()
{
    // Its entries follow the activity mode: built again from the new one at its next opening.
    if (!drawer_)
        return;
    if (drawer_->isOpen()) {
        connect(drawer_, &DrawerHost::closed, this, &POSHomePage::dropMenu, Qt::SingleShotConnection);
        return;
    }
    drawer_->deleteLater();
    drawer_ = nullptr;
    menu_ = nullptr;
}

void POSHomePage::renderDrawer()
{
    if (!menu_)
        return;
    TillMenuStatus status;
    status.companyName = state_->title();
    status.isOnline = state_->isOnline();
    status.isBackOfficeReachable = state_->isBackOfficeReachable();
    status.isSyncing = state_->isSyncing();
    status.unsyncedCount = state_->unsyncedCount();
    status.tablesModeEnabled = state_->tablesModeEnabled();
    menu_->render(status);
}

QCoro::Task<void> POSHomePage::pullToSynchronise()
{
    QPointer<POSHomePage> self(this);
    pull_->setRefreshing(true);
    try {
        co_await state_->quickSynchronisation();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur actualisation stock/sync : ") + QString::fromUtf8(error.what()));
    }
    if (self)
        pull_->setRefreshing(false);
}

QWidget* POSHomePage::buildCatalogueColumn(QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("catalogueColumn"));
    auto* layout = new QVBoxLayout(column);
    auto* searchBox = new IconTextField(QStringLiteral("search"), QStringLiteral("Rechercher un produit..."), column);
    categories_ = new CategoryStrip(column);
    grid_ = new ProductGrid(column);
    search_ = searchBox->edit();
    search_->setObjectName(QStringLiteral("searchField"));
    ui::addClearButton(search_);
    ui::connectSafely(search_, &QLineEdit::textChanged, state_, QStringLiteral("Recherche de produit"),
                      [state = state_](const QString& text) { state->searchProduct(text); });
    ui::connectSafely(search_, &QLineEdit::returnPressed, state_, QStringLiteral("Ajout du produit recherché"),
                      [state = state_] { state->addOnlySearchMatch(); });

    // The tiles read the cart, the prices and the picture memo from the state.
    ProductGridModel* model = grid_->model();
    POSHomePageState* state = state_;
    model->setQuantityLookup([state](qint64 productId) { return state->getQuantity(productId); });
    model->setPriceText([state](double price) {
        return Formatters::formatNumber(price) + QLatin1Char(' ') + state->money().currencyLabel();
    });
    model->setLocalImageExists([state](const QString& path) { return state->localImageExists(path); });

    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(6);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(14, 0, 14, 0);
    searchRow->addWidget(searchBox);
    layout->addLayout(searchRow);
    layout->addWidget(categories_);
    layout->addWidget(grid_, 1);
    return column;
}

QRect POSHomePage::messageArea() const
{
    QRect area = rect();
    if (wide_ && cartPanel_->isVisible())
        area.setRight(cartPanel_->mapTo(this, QPoint(0, 0)).x() - 1);
    if (bottomBar_->isVisible())
        area.setBottom(bottomBar_->mapTo(this, QPoint(0, 0)).y() - 1);
    return area;
}

void POSHomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    sized_ = true;
    applyLayout();
}

void POSHomePage::applyLayout()
{
    wide_ = width() >= kWideLayoutWidth;
    if (pull_)
        pull_->setEnabled(!wide_); // the pull to refresh belongs to the narrow layout
    if (cartSheetOpen_) {
        if (wide_)
            closeCartSheet(); // the panel goes back beside the grid once the sheet has closed
        return;
    }
    cartPanel_->setVisible(wide_);
    updateBottomBar();
}

void POSHomePage::updateBottomBar()
{
    // Not before the page has its real size: decided on the size of a page not yet placed, a wide
    // till drew its first frame with the narrow layout's bar under the grid, then moved everything.
    bottomBar_->setVisible(sized_ && !wide_ && !state_->isLoading());
}

void POSHomePage::renderLoading()
{
    body_->setCurrentIndex(state_->isLoading() ? 0 : 1);
    updateBottomBar();
}

void POSHomePage::renderProducts()
{
    categories_->setCategories(state_->availableCategories(), state_->categoryShown());
    // The grid shares the state's product list: a filter hands over positions, never products.
    const VisibleProducts& visible = state_->visibleProducts();
    const std::shared_ptr<const ProductCatalogue>& catalogue = visible.catalogue();
    ProductGridModel::Catalogue products(catalogue, catalogue ? &catalogue->products() : nullptr);
    std::vector<int> rows;
    if (visible.rows()) {
        rows = *visible.rows();
    } else {
        rows.resize(static_cast<size_t>(visible.size()));
        std::iota(rows.begin(), rows.end(), 0);
    }
    // The whole catalogue arriving under the first rows: the cashier may already be scrolling them.
    if (state_->shownListGrew())
        grid_->model()->extendCatalogue(std::move(products), std::move(rows));
    else
        grid_->model()->setCatalogue(std::move(products), std::move(rows));
    badgedProducts_ = state_->cart().productIds();
}

void POSHomePage::renderBadges()
{
    // Only the tiles whose quantity may have changed are drawn again: those in the cart before and now.
    QList<qint64> changed = badgedProducts_;
    badgedProducts_ = state_->cart().productIds();
    changed += badgedProducts_;
    grid_->model()->quantitiesChanged(changed);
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
    try {
        co_await ui::dialogs().showBottomSheet(cartPanel_, options);
    } catch (const std::exception& error) {
        // Started from the bottom bar's tap, nobody awaits it.
        console::line(QStringLiteral("❌ Panier non ouvert : ") + QString::fromUtf8(error.what()));
    }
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
    OverlayOptions options;
    options.owner = this;
    const QVariant answer = co_await ui::dialogs().showDialog(new ServerNameDialog(knownServers), options);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<TablePick> POSHomePage::pickTable(std::vector<TablesSheetRow> rows, CancelTable cancelTable)
{
    SheetOptions options;
    options.heightFraction = 0.8;
    options.owner = this;
    const QVariant answer = co_await ui::dialogs().showBottomSheet(new TablesSheet(std::move(rows), std::move(cancelTable)), options);
    TablePick pick;
    if (answer.typeId() == QMetaType::QString && answer.toString() == TablesSheet::kNewTable)
        pick.kind = TablePick::Kind::NewTable;
    else if (answer.typeId() == QMetaType::LongLong) {
        pick.kind = TablePick::Kind::Existing;
        pick.number = answer.toLongLong();
    }
    co_return pick;
}

QCoro::Task<bool> POSHomePage::settledOnStack()
{
    // A start with nothing to wait for asks for its screens while the till is still being made, before
    // it is put on the stack: pushed then, they would go under it and be dropped with the screens it
    // replaces. One turn of the event loop puts them over it.
    QPointer<POSHomePage> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return self != nullptr;
}

QCoro::Task<void> POSHomePage::chooseCashier()
{
    if (!co_await settledOnStack())
        co_return;
    PushOptions options;
    options.dismissible = false;
    co_await ui::navigator().pushForResult(new SelectCaissierPage(false), options);
}

QCoro::Task<void> POSHomePage::lockTill(qint64 userId, QString caissierId, QString caissierNom)
{
    if (!co_await settledOnStack())
        co_return;
    PushOptions options;
    options.dismissible = false;
    co_await ui::navigator().pushForResult(new CashierLockPage(userId, caissierId, caissierNom), options);
}
