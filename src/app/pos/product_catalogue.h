#pragma once
// The till's catalogue as read from the store, and the two things the screen asks of it many times:
// the category chips and the products that match a search and a category.
//
// Products stay in the order the store returned them (newest first). A product's effective category
// is its trimmed "categorie", or "Autres" when that is absent or blank. Filtering yields positions in
// the catalogue, never copies of products: with no search and no category it yields nothing at all and
// the whole catalogue is shown as it is.

#include "models/product_model.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class ProductCatalogue {
public:
    static inline const QString kOtherCategory = QStringLiteral("Autres");

    ProductCatalogue() = default;
    explicit ProductCatalogue(std::vector<ProductModel> products);

    const std::vector<ProductModel>& products() const { return products_; }
    int size() const { return static_cast<int>(products_.size()); }

    // The distinct non-blank categories in code-unit order, then "Autres" once when some product has
    // none (a product filed under "Autres" by name shares that last chip).
    QStringList computeCategories() const;
    // computeCategories, made once: a catalogue read on a worker thread makes them there, before it is
    // handed to the screen.
    const QStringList& categories() const;

    // Positions of the products whose name contains the query, both compared without accents and
    // case (searchKey), in catalogue order. A non-empty query looks in every category; an empty one
    // keeps the products whose effective category is `category`. Nothing when the query is empty and
    // no category is chosen: everything matches, nothing is copied.
    std::optional<std::vector<int>> filter(const QString& query, const std::optional<QString>& category) const;
    // Makes what the first filter would make. A catalogue read on a worker thread makes it there, so
    // that the cashier's first search or chip does not pay for it (tens of milliseconds at 100,000).
    void prepareSearch() const { searchIndex(); }

    static QString effectiveCategory(const ProductModel& product);

private:
    // Names as the search compares them and effective categories, made on the first filter (or by
    // prepareSearch): a catalogue that is only shown never pays for them.
    struct SearchIndex {
        std::vector<QString> nameKeys;
        std::vector<QString> categories;
    };
    const SearchIndex& searchIndex() const;

    std::vector<ProductModel> products_;
    mutable std::unique_ptr<SearchIndex> index_;
    mutable std::optional<QStringList> categories_;
};

// What the grid shows: the catalogue, or the positions of it a filter kept.
class VisibleProducts {
public:
    VisibleProducts() = default;
    VisibleProducts(std::shared_ptr<const ProductCatalogue> catalogue, std::optional<std::vector<int>> rows);

    int size() const;
    bool isEmpty() const { return size() == 0; }
    const std::shared_ptr<const ProductCatalogue>& catalogue() const { return catalogue_; }
    // The positions kept by the filter; null when the whole catalogue is shown.
    const std::shared_ptr<const std::vector<int>>& rows() const { return rows_; }
    const ProductModel& at(int position) const;
    std::vector<ProductModel> toList() const;

private:
    std::shared_ptr<const ProductCatalogue> catalogue_;
    std::shared_ptr<const std::vector<int>> rows_; // null: the whole catalogue
};
