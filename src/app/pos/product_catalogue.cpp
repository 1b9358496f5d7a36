/*
 * Keeps the products in the order given and computes two things lazily, cached in mutable members
 * on the first const call: the category chips, and a search index whose vectors run parallel to
 * products_. The filter reads the index and returns positions, not products. VisibleProducts pairs
 * a shared catalogue with those positions, sharing them between copies, and maps each display
 * position through them. A catalogue handed to another thread should have categories() and
 * prepareSearch() called first, since the caches are filled without locking.
 */
#include "pos/product_catalogue.h"

#include "pos/search_key.h"

#include <set>

ProductCatalogue::ProductCatalogue(std::vector<ProductModel> products) : products_(std::move(products)) {}

QString ProductCatalogue::effectiveCategory(const ProductModel& product)
{
    // A missing category and a blank one both land in "Autres"; " Café " gives "Café".
    if (!product.categorie)
        return kOtherCategory;
    const QString trimmed = product.categorie->trimmed();
    return trimmed.isEmpty() ? kOtherCategory : trimmed;
}

QStringList ProductCatalogue::computeCategories() const
{
    std::set<QString> distinct; // QString's ordering is the code-unit order
    bool uncategorised = false;
    for (const ProductModel& product : products_) {
        const QString trimmed = product.categorie ? product.categorie->trimmed() : QString();
        // A blank category counts as uncategorised, as in effectiveCategory.
        if (trimmed.isEmpty())
            uncategorised = true;
        else
            distinct.insert(trimmed);
    }
    QStringList categories;
    // One extra slot for the trailing "Autres".
    categories.reserve(static_cast<qsizetype>(distinct.size()) + 1);
    bool namedOther = false;
    for (const QString& category : distinct) {
        if (category == kOtherCategory)
            namedOther = true; // drawn once, last, with the uncategorised products
        else
            categories.append(category);
    }
    // Null, {"Desserts", "Autres", "Boissons"} gives ["Boissons", "Desserts", "Autres"]. "autres"
    // in lowercase is a different string and keeps a chip of its own.
    if (uncategorised || namedOther)
        categories.append(kOtherCategory);
    return categories;
}

const QStringList& ProductCatalogue::categories() const
{
    // products_ has no setter, so the cached list stays valid for the catalogue's lifetime.
    if (!categories_)
        categories_ = computeCategories();
    return *categories_;
}

const ProductCatalogue::SearchIndex& ProductCatalogue::searchIndex() const
{
    if (!index_) {
        auto index = std::make_unique<SearchIndex>();
        index->nameKeys.reserve(products_.size());
        index->categories.reserve(products_.size());
        // Entry i of each index vector belongs to product i, which is what lets filter index them
        // by position.
        for (const ProductModel& product : products_) {
            index->nameKeys.push_back(searchKey(product.nom));
            index->categories.push_back(effectiveCategory(product));
        }
        index_ = std::move(index);
    }
    return *index_;
}

std::optional<std::vector<int>> ProductCatalogue::filter(const QString& query,
                                                         const std::optional<QString>& category) const
{
    // A name typed is looked for in every category: the cashier need not know the product's chip.
    const std::optional<QString> within = query.isEmpty() ? category : std::nullopt;
    // With no query and no chip, nullopt means "show everything". A non-empty query ignores the
    // chip.
    if (query.isEmpty() && !within)
        return std::nullopt;
    const SearchIndex& index = searchIndex();
    const QString queryKey = searchKey(query);
    std::vector<int> rows;
    for (int i = 0; i < size(); ++i) {
        // Exact comparison with the effective category, so the chip's text must be the trimmed
        // form.
        if (within && index.categories[i] != *within)
            continue;
        // A query made only of combining accents has an empty key; with no category it then keeps
        // every position, as an empty vector would not.
        if (!queryKey.isEmpty() && !index.nameKeys[i].contains(queryKey))
            continue;
        rows.push_back(i);
    }
    // This can be an empty vector, meaning nothing matched, which is unlike nullopt.
    return rows;
}

// The positions move into a shared vector, so copies of VisibleProducts share one list.
VisibleProducts::VisibleProducts(std::shared_ptr<const ProductCatalogue> catalogue, std::optional<std::vector<int>> rows)
    : catalogue_(std::move(catalogue)),
      rows_(rows ? std::make_shared<const std::vector<int>>(std::move(*rows)) : nullptr)
{
}

int VisibleProducts::size() const
{
    if (rows_)
        return static_cast<int>(rows_->size());
    // A default-constructed instance has no catalogue and counts as empty.
    return catalogue_ ? catalogue_->size() : 0;
}

const ProductModel& VisibleProducts::at(int position) const
{
    // Not bounds-checked: position must be below size(), and the catalogue must be set.
    return catalogue_->products()[rows_ ? (*rows_)[position] : position];
}

std::vector<ProductModel> VisibleProducts::toList() const
{
    std::vector<ProductModel> list;
    // Each visible product is copied.
    list.reserve(size());
    for (int i = 0; i < size(); ++i)
        list.push_back(at(i));
    return list;
}
