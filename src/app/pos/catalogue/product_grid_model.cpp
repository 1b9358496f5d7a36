/*
 * Implements the grid's list model as a shared product vector plus a vector of indices into it, so
 * model row r is catalogue[visible[r]]. setCatalogue and setVisibleRows reset the model.
 * extendCatalogue inserts only the new trailing rows when the rows shown now come first in the new
 * list, and resets otherwise. Each of these clears a product-id-to-rows hash, which rowsOf
 * rebuilds on its next use so that cart changes redraw only the affected tiles.
 */
#include "pos/catalogue/product_grid_model.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

TilePictureSource TilePictureSource::of(const ProductModel& product, const std::function<bool(const QString&)>& localExists)
{
    // The local copy wins only when its path is non-empty and exists, checked through the supplied
    // callback, or through QFileInfo when there is none. Otherwise the server path is used, and
    // with neither the result is Kind::None with an empty path.
    if (product.localImage && !product.localImage->isEmpty()) {
        const bool exists = localExists ? localExists(*product.localImage) : QFileInfo::exists(*product.localImage);
        if (exists)
            return {Kind::LocalFile, *product.localImage};
    }
    if (product.image && !product.image->isEmpty())
        return {Kind::Network, *product.image};
    return {};
}

ProductGridModel::ProductGridModel(QObject* parent) : QAbstractListModel(parent) {}

void ProductGridModel::setCatalogue(Catalogue catalogue, std::vector<int> visibleRows)
{
    beginResetModel();
    // A null catalogue becomes an empty vector, so productAt and rowsOf never dereference null.
    catalogue_ = catalogue ? std::move(catalogue) : std::make_shared<const std::vector<ProductModel>>();
    visible_ = std::move(visibleRows);
    const int size = static_cast<int>(catalogue_->size());
    // Drops indices outside the list. For example, with 3 products, {0, 5, -1, 2} becomes {0, 2}.
    // Duplicates are kept and shown twice.
    std::erase_if(visible_, [size](int row) { return row < 0 || row >= size; });
    rowsById_.clear();
    rowsByIdBuilt_ = false;
    endResetModel();
}

bool ProductGridModel::showsFirst(const Catalogue& catalogue, const std::vector<int>& visibleRows) const
{
    // A null list, or fewer rows than are shown now, cannot extend the current view. This falls
    // back to a full reset.
    if (!catalogue || visibleRows.size() < visible_.size())
        return false;
    const auto inCatalogue = [&](int row) { return row >= 0 && static_cast<size_t>(row) < catalogue->size(); };
    if (!std::all_of(visibleRows.begin(), visibleRows.end(), inCatalogue))
        return false;
    // Compares by product id, row by row. Shown ids [7, 9] match new rows giving [7, 9, 12], but
    // not [9, 7, 12].
    for (size_t row = 0; row < visible_.size(); ++row)
        if ((*catalogue)[static_cast<size_t>(visibleRows[row])].id != productAt(static_cast<int>(row)).id)
            return false;
    return true;
}

void ProductGridModel::extendCatalogue(Catalogue catalogue, std::vector<int> visibleRows)
{
    if (!showsFirst(catalogue, visibleRows)) {
        setCatalogue(std::move(catalogue), std::move(visibleRows));
        return;
    }
    const size_t shown = visible_.size();
    const bool added = visibleRows.size() > shown;
    // Qt requires the insert notice before the data changes. With 2 rows shown and 5 new rows,
    // rows 2 to 4 are announced.
    if (added)
        beginInsertRows(QModelIndex(), static_cast<int>(shown), static_cast<int>(visibleRows.size()) - 1);
    catalogue_ = std::move(catalogue);
    visible_ = std::move(visibleRows);
    rowsById_.clear();
    rowsByIdBuilt_ = false;
    if (added)
        endInsertRows();
    if (shown > 0) // the same products, read again: their tiles are drawn from the new copies
        emit dataChanged(index(0), index(static_cast<int>(shown) - 1));
}

void ProductGridModel::setCatalogue(Catalogue catalogue)
{
    std::vector<int> all(catalogue ? catalogue->size() : 0);
    std::iota(all.begin(), all.end(), 0);
    setCatalogue(std::move(catalogue), std::move(all));
}

void ProductGridModel::setVisibleRows(std::vector<int> visibleRows)
{
    setCatalogue(catalogue_, std::move(visibleRows));
}

void ProductGridModel::setPriceText(PriceText priceText)
{
    priceText_ = priceText ? std::move(priceText) : PriceText(&ProductGridModel::defaultPriceText);
    if (!visible_.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {PriceTextRole});
}

const std::vector<int>& ProductGridModel::rowsOf(qint64 productId)
{
    // The hash maps ids to model rows, not catalogue indices. A product listed twice in visible_
    // maps to both of its rows.
    if (!rowsByIdBuilt_) {
        rowsById_.reserve(static_cast<qsizetype>(visible_.size()));
        for (size_t row = 0; row < visible_.size(); ++row)
            rowsById_[(*catalogue_)[static_cast<size_t>(visible_[row])].id].push_back(static_cast<int>(row));
        rowsByIdBuilt_ = true;
    }
    // Unknown ids get a reference to this static empty vector, so the returned reference stays
    // valid after the call.
    static const std::vector<int> none;
    const auto it = rowsById_.constFind(productId);
    return it == rowsById_.constEnd() ? none : it.value();
}

void ProductGridModel::quantitiesChanged(const QList<qint64>& productIds)
{
    for (const qint64 id : productIds) {
        for (const int row : rowsOf(id)) {
            const QModelIndex at = index(row);
            emit dataChanged(at, at, {QuantityRole});
        }
    }
}

int ProductGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(visible_.size());
}

int ProductGridModel::quantityAt(int row) const
{
    // Without a lookup, every tile shows a quantity of 0.
    return quantityOf_ ? quantityOf_(productAt(row).id) : 0;
}

QVariant ProductGridModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, or one past the visible rows, yields an empty QVariant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ProductModel& product = productAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return product.nom;
    case ProductIdRole:
        return product.id;
    case QuantityRole:
        return quantityAt(index.row());
    case PriceTextRole:
        return priceText_(product.prixVente);
    case CategoryRole:
        return product.categorie ? product.categorie->trimmed() : QString();
    case StockRole:
        return shownStock(product);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProductGridModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ProductIdRole, "productId");
    names.insert(QuantityRole, "quantity");
    names.insert(PriceTextRole, "priceText");
    names.insert(CategoryRole, "category");
    names.insert(StockRole, "stock");
    return names;
}

QString ProductGridModel::defaultPriceText(double price)
{
    // Rounds half away from zero, then groups digits from the right. 1234567.4 becomes "1 234 567
    // FC", -1500.5 becomes "-1 501 FC", and NaN or infinity becomes "0 FC".
    if (!std::isfinite(price))
        return QStringLiteral("0 FC");
    const qint64 rounded = std::llround(price);
    QString digits = QString::number(std::llabs(rounded));
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return (rounded < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" FC");
}
