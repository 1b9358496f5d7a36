// The catalogue side of the till: the product list and how it is read at the start, the category
// chips, the search and the memos.

#include "pos/pos_home_state.h"

#include "database/catalogue_reads.h"
#include "database/db_helper.h"
#include "pages/caissiers/session_stamp.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QFileInfo>
#include <QTimer>

namespace {

void logCount(size_t count)
{
    console::line(QStringLiteral("LOCAL PRODUCTS COUNT: %1").arg(count));
}

} // namespace

const QStringList& POSHomePageState::availableCategories()
{
    if (!categoriesCache_)
        categoriesCache_ = catalogue_->categories();
    return *categoriesCache_;
}

void POSHomePageState::invalidateProductCaches()
{
    categoriesCache_.reset();
    localImageExistsCache_.clear();
}

void POSHomePageState::replaceProducts(std::vector<ProductModel> products)
{
    showCatalogue(std::make_shared<const ProductCatalogue>(std::move(products)), true);
}

void POSHomePageState::showCatalogue(std::shared_ptr<const ProductCatalogue> catalogue, bool whole, bool grows)
{
    ++catalogueGeneration_;
    catalogueWhole_ = whole;
    invalidateProductCaches();
    catalogue_ = std::move(catalogue);
    shownListGrew_ = grows;
    applyFilters(); // the search and the category chosen meanwhile apply to the new list
    shownListGrew_ = false;
}

void POSHomePageState::loadCatalogue(qint64 userId)
{
    std::vector<ProductModel> first;
    QString databasePath;
    try {
        SqliteDatabase& store = DBHelper::instance().database();
        first = catalogue_reads::firstForSale(store, userId, firstCatalogueRows_);
        databasePath = store.path();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Catalogue local illisible : ") + messageOf(error));
        showBar(QStringLiteral("Catalogue local illisible : les produits ne peuvent pas être affichés."),
                SnackBarRequest().background);
        showCatalogue(std::make_shared<const ProductCatalogue>(), true);
        return;
    }
    const bool whole = static_cast<int>(first.size()) < firstCatalogueRows_;
    if (whole)
        logCount(first.size());
    showCatalogue(std::make_shared<const ProductCatalogue>(std::move(first)), whole);
    if (whole)
        return;
    catalogueReading_ = true;
    receiveWholeCatalogue(whole_catalogue::read(databasePath, userId), userId, catalogueGeneration_);
}

QCoro::Task<void> POSHomePageState::receiveWholeCatalogue(QFuture<WholeCatalogueRead> read, qint64 userId,
                                                          int generation)
{
    QPointer<POSHomePageState> self(this);
    // Started by the start-up, nobody awaits it: whatever goes wrong ends here.
    try {
        const SessionStamp started = SessionStamp::current();
        // Never swapped in during the start-up itself, however quick the read: it arrives from the
        // event loop, after the start has shown the first rows.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return;
        const WholeCatalogueRead result = co_await read;
        if (!self)
            co_return;
        catalogueReading_ = false;
        if (!started.isStillCurrent() || !stillSignedIn() || userId_ != userId) {
            console::line(QStringLiteral("Caisse : la session a changé pendant la lecture du catalogue, lecture ignorée."));
            co_return;
        }
        if (generation != catalogueGeneration_)
            co_return; // a fresher list (a synchronisation's) is already shown
        if (!result.catalogue) {
            console::line(QStringLiteral("❌ Catalogue local illisible : ") + result.error);
            showBar(QStringLiteral("Catalogue local incomplet : tous les produits ne peuvent pas être affichés."),
                    SnackBarRequest().background);
            // Still not whole: what needs every product (a table's lines) reads the store again itself.
            co_return;
        }
        logCount(result.catalogue->products().size());
        // Its first rows are the ones shown since the start (same read, same order).
        showCatalogue(result.catalogue, true, true);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Lecture du catalogue : ") + messageOf(error));
        if (self)
            catalogueReading_ = false;
    }
}

QCoro::Task<bool> POSHomePageState::reloadStoredCatalogue(qint64 userId)
{
    QPointer<POSHomePageState> self(this);
    const SessionStamp started = SessionStamp::current();
    // Read, its chips made and its search prepared on the catalogue's worker, as at the start: the
    // cashier goes on selling meanwhile, and the list shown stays the one downloaded before.
    QFuture<WholeCatalogueRead> read = whole_catalogue::read(DBHelper::instance().database().path(), userId);
    // Swapped in from the event loop, however quick the read: never within the caller's own step,
    // so that what happens right after the call (a sign-out, another tap) is seen first.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return false;
    const WholeCatalogueRead result = co_await read;
    if (!self || !started.isStillCurrent() || !stillSignedIn() || userId_ != userId)
        co_return false;
    if (!result.catalogue)
        throw AppError(result.error);
    console::line(QStringLiteral("=== PRODUITS RELUS DEPUIS SQLITE : %1 ===").arg(result.catalogue->products().size()));
    // The whole catalogue: a read of it still on its way from the start is dropped when it arrives.
    showCatalogue(result.catalogue, true);
    co_return true;
}

bool POSHomePageState::ensureWholeCatalogue()
{
    if (catalogueWhole_ || !userId_)
        return catalogueWhole_;
    try {
        replaceProducts(DBHelper::instance().getProductsForSale(*userId_));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Catalogue local illisible : ") + messageOf(error));
    }
    return catalogueWhole_;
}

void POSHomePageState::applyFilters()
{
    visibleProducts_ = VisibleProducts(catalogue_, catalogue_->filter(searchQuery_, selectedCategory_));
    emit productsChanged();
}

void POSHomePageState::selectCategory(const std::optional<QString>& category)
{
    selectedCategory_ = category;
    // A chip is for browsing: a name still typed would hide it, a search spanning every category.
    if (!searchQuery_.isEmpty()) {
        searchQuery_.clear();
        searchDebounce_->stop();
        emit searchCleared();
    }
    applyFilters();
}

std::optional<QString> POSHomePageState::categoryShown() const
{
    return searchQuery_.isEmpty() ? selectedCategory_ : std::nullopt;
}

bool POSHomePageState::addOnlySearchMatch()
{
    if (searchQuery_.isEmpty())
        return false;
    // A scanner types faster than the search waits: the match is decided on the text as it stands,
    // against every product, not only the first rows shown at the start.
    searchDebounce_->stop();
    ensureWholeCatalogue();
    const std::optional<std::vector<int>> rows = catalogue_->filter(searchQuery_, selectedCategory_);
    const size_t matches = rows ? rows->size() : 0;
    if (matches != 1) {
        applyFilters();
        showBar(matches == 0 ? QStringLiteral("Aucun produit ne correspond à « %1 ».").arg(searchQuery_)
                             : QStringLiteral("%1 produits correspondent à « %2 » : touchez celui à ajouter.")
                                   .arg(matches)
                                   .arg(searchQuery_),
                SnackBarRequest().background);
        return false;
    }
    addToCart(catalogue_->products()[static_cast<size_t>(rows->front())]);
    // Ready for the next product: the next scan starts on an empty field.
    searchQuery_.clear();
    applyFilters();
    emit searchCleared();
    return true;
}

void POSHomePageState::searchProduct(const QString& text)
{
    // The field emptied by the till itself, after it has already filtered without the text.
    if (text == searchQuery_ && !searchDebounce_->isActive())
        return;
    searchQuery_ = text;
    searchDebounce_->start(); // a newer keystroke restarts the wait
}

bool POSHomePageState::localImageExists(const std::optional<QString>& path)
{
    if (!path || path->isEmpty())
        return false;
    const auto cached = localImageExistsCache_.constFind(*path);
    if (cached != localImageExistsCache_.constEnd())
        return *cached;
    const bool exists = QFileInfo::exists(*path);
    localImageExistsCache_.insert(*path, exists);
    return exists;
}
