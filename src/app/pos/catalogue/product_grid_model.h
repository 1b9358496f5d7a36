#pragma once
// The till's catalogue as the product grid shows it: a shared, read-only list of products (the till's
// `allProducts`) and the rows the search and the category keep (indices into that list). Changing the
// filter hands over a new list of indices; nothing copies the products. The till also supplies the
// quantity of a product in the cart, the price text (amount and currency label), and its memo of which
// local picture files exist.
//
// Tiles read their product straight from the model (productAt); the roles exist for tests and for
// accessibility.

#include "models/product_model.h"

#include <QAbstractListModel>
#include <QHash>

#include <functional>
#include <memory>
#include <vector>

// Where a tile's picture comes from, in the order the till prefers them.
struct TilePictureSource {
    enum class Kind { LocalFile, Network, None };
    Kind kind = Kind::None;
    QString path; // the local file, or the server path under the site root

    // The local copy when its file exists, else the server picture, else none.
    static TilePictureSource of(const ProductModel& product, const std::function<bool(const QString&)>& localExists);
};

class ProductGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Catalogue = std::shared_ptr<const std::vector<ProductModel>>;
    using QuantityLookup = std::function<int(qint64 productId)>;
    using PriceText = std::function<QString(double price)>;
    using FileExists = std::function<bool(const QString& path)>;

    enum Role { ProductIdRole = Qt::UserRole + 1, QuantityRole, PriceTextRole, CategoryRole, StockRole };

    explicit ProductGridModel(QObject* parent = nullptr);

    // A new product list and the rows shown from it (indices into the list, in display order).
    void setCatalogue(Catalogue catalogue, std::vector<int> visibleRows);
    // A new product list, every product shown.
    void setCatalogue(Catalogue catalogue);
    // A new filter over the same list.
    void setVisibleRows(std::vector<int> visibleRows);
    // A longer list whose first rows shown are the products shown now, in the same order (the whole
    // catalogue arriving after its first rows): the rows shown stay where they are, so the view keeps
    // its scroll, and the others are added after them. Any other list is set as a new one.
    void extendCatalogue(Catalogue catalogue, std::vector<int> visibleRows);
    void setQuantityLookup(QuantityLookup lookup) { quantityOf_ = std::move(lookup); }
    void setPriceText(PriceText priceText);
    void setLocalImageExists(FileExists exists) { localImageExists_ = std::move(exists); }
    // The cart changed for these products: only their tiles are redrawn.
    void quantitiesChanged(const QList<qint64>& productIds);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const ProductModel& productAt(int row) const { return (*catalogue_)[static_cast<size_t>(visible_[static_cast<size_t>(row)])]; }
    int quantityAt(int row) const;
    QString priceTextAt(int row) const { return priceText_(productAt(row).prixVente); }
    TilePictureSource pictureAt(int row) const { return TilePictureSource::of(productAt(row), localImageExists_); }

    // The stock shown on a tile: `stock_initial`, 0 when absent.
    static qint64 shownStock(const ProductModel& product) { return product.stockInitial.value_or(0); }
    // The default price text until the till supplies its own: digits grouped by three, " FC".
    static QString defaultPriceText(double price);

private:
    const std::vector<int>& rowsOf(qint64 productId);
    // Whether `visibleRows` of `catalogue` begin with the products shown now, in the same order.
    bool showsFirst(const Catalogue& catalogue, const std::vector<int>& visibleRows) const;

    Catalogue catalogue_ = std::make_shared<const std::vector<ProductModel>>();
    std::vector<int> visible_;
    QuantityLookup quantityOf_;
    PriceText priceText_ = &ProductGridModel::defaultPriceText;
    FileExists localImageExists_;
    // Product id → rows, built on the first cart change after a reset.
    QHash<qint64, std::vector<int>> rowsById_;
    bool rowsByIdBuilt_ = false;
};
