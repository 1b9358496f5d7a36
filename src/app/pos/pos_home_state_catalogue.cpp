// The catalogue side of the till: the product list, the category chips, the search and the memos.

#include "pos/pos_home_state.h"

#include "platform/platform.h"

#include <QFileInfo>
#include <QTimer>

const QStringList& POSHomePageState::availableCategories()
{
    if (!categoriesCache_)
        categoriesCache_ = catalogue_->computeCategories();
    return *categoriesCache_;
}

void POSHomePageState::invalidateProductCaches()
{
    categoriesCache_.reset();
    localImageExistsCache_.clear();
}

void POSHomePageState::replaceProducts(std::vector<ProductModel> products)
{
    invalidateProductCaches();
    catalogue_ = std::make_shared<const ProductCatalogue>(std::move(products));
    applyFilters();
}

void POSHomePageState::applyFilters()
{
    visibleProducts_ = VisibleProducts(catalogue_, catalogue_->filter(searchQuery_, selectedCategory_));
    emit productsChanged();
}

void POSHomePageState::selectCategory(const std::optional<QString>& category)
{
    selectedCategory_ = category;
    applyFilters();
}

void POSHomePageState::searchProduct(const QString& text)
{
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

ProductPicture POSHomePageState::pictureFor(const ProductModel& product)
{
    if (localImageExists(product.localImage))
        return {ProductPicture::Source::LocalFile, *product.localImage};
    if (product.image && !product.image->isEmpty())
        return {ProductPicture::Source::Network, platform::deployment().siteRoot + QLatin1Char('/') + *product.image};
    return {};
}
