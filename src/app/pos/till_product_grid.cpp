/*
 * Shows POSHomePageState's visible products as tiles in an icon-mode QListView. TillProductModel
 * exposes only the row count and the name, and resets whenever the state emits productsChanged.
 * ProductTileDelegate paints each tile by reading the product and its cart quantity straight from
 * the state. A click on a tile calls addToCart, and cartChanged repaints the viewport so that
 * badges follow the cart. layoutTiles recomputes the cell size from the viewport width on each
 * resize.
 */
#include "pos/till_product_grid.h"

#include "formatters.h"
#include "pos/pos_home_state.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/theme_till.h"

#include <QAbstractListModel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyledItemDelegate>

// The visible products as rows; the delegate reads each product from the state.
class TillProductModel : public QAbstractListModel {
public:
    explicit TillProductModel(POSHomePageState& state, QObject* parent) : QAbstractListModel(parent), state_(state)
    {
        // The reset has an empty body because the data lives in the state; it only makes the view
        // ask again for the row count and the rows.
        connect(&state_, &POSHomePageState::productsChanged, this, [this] {
            beginResetModel();
            endResetModel();
        });
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: only the root has children.
        return parent.isValid() ? 0 : state_.visibleProducts().size();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // An index at or past the current product count gives an empty value.
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // The name serves as both display text and accessible text; the tile's look comes entirely
        // from the delegate.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return state_.visibleProducts().at(index.row()).nom;
        return {};
    }

private:
    POSHomePageState& state_;
};

namespace {

constexpr int kInfoHeight = 92; // name, price and stock under the picture
// Left and right margin of the viewport. The right margin is reduced by kSpacing because each cell
// already leaves kSpacing free on its right.
constexpr int kMargin = 14;

class ProductTileDelegate : public QStyledItemDelegate {
public:
    ProductTileDelegate(POSHomePageState& state, QObject* parent) : QStyledItemDelegate(parent), state_(state) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ProductModel& product = state_.visibleProducts().at(index.row());
        // Each grid cell is kSpacing wider and taller than its tile; trimming the right and bottom
        // edges leaves the gap between tiles.
        const QRectF tile = QRectF(option.rect).adjusted(0, 0, -TillProductGrid::kSpacing, -TillProductGrid::kSpacing);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(tile, 14, 14);
        painter->fillPath(shape, theme::tileSurface);
        // Clipping to the rounded shape keeps the square picture fill inside the tile's rounded
        // corners.
        painter->setClipPath(shape);

        // The picture takes everything above the fixed info band, so a taller tile grows its
        // picture while the text area stays the same height.
        const QRectF picture(tile.left(), tile.top(), tile.width(), tile.height() - kInfoHeight);
        painter->fillRect(picture, theme::placeholder);
        painter->setFont(icons::font(48));
        painter->setPen(QColor(255, 255, 255, 90));
        painter->drawText(picture, Qt::AlignCenter, icons::glyph(QStringLiteral("fastfood")));

        const QString category = product.categorie.value_or(QString()).trimmed();
        if (!category.isEmpty()) {
            painter->setFont(theme::font(12, QFont::Medium));
            // The category is cut with an ellipsis at 105 pixels, and the chip is 8 pixels wider
            // than the cut text on each side.
            const QString text = painter->fontMetrics().elidedText(category, Qt::ElideRight, 105);
            const QRectF chip(picture.left() + 8, picture.top() + 8, painter->fontMetrics().horizontalAdvance(text) + 16, 24);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 140));
            painter->drawRoundedRect(chip, 12, 12);
            painter->setPen(Qt::white);
            painter->drawText(chip, Qt::AlignCenter, text);
        }
        const int quantity = state_.getQuantity(product.id);
        // A product that is not in the cart gets no badge.
        if (quantity > 0) {
            const QRectF badge(picture.right() - 38, picture.top() + 8, 30, 30);
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme::orange);
            painter->drawEllipse(badge);
            painter->setPen(Qt::white);
            painter->setFont(theme::font(14, QFont::Bold));
            painter->drawText(badge, Qt::AlignCenter, QString::number(quantity));
        }

        // The info area is inset 10 pixels on each side and 6 pixels under the picture, and is 12
        // pixels shorter than the band.
        const QRectF info(tile.left() + 10, picture.bottom() + 6, tile.width() - 20, kInfoHeight - 12);
        painter->setPen(Qt::white);
        painter->setFont(theme::font(15, QFont::Medium));
        painter->drawText(QRectF(info.left(), info.top(), info.width(), 22), Qt::AlignLeft | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(product.nom, Qt::ElideRight, int(info.width())));
        painter->setFont(theme::font(17, QFont::Bold));
        const QString price = Formatters::formatNumber(product.prixVente) + QLatin1Char(' ')
                              + (state_.mainCurrency() == TillMoney::kUsd ? QStringLiteral("USD") : QStringLiteral("FC"));
        painter->drawText(QRectF(info.left(), info.top() + 24, info.width(), 26), Qt::AlignLeft | Qt::AlignVCenter, price);

        // A product with no stored stock counts as 0, and so shows the low-stock colour, as does
        // any stock below 1.
        const qint64 stock = product.stockInitial.value_or(0);
        const QColor stockColor = stock < 1 ? theme::stockLow : theme::stockOk;
        painter->setPen(stockColor);
        painter->setFont(icons::font(16));
        // The stock line stops 34 pixels short of the right edge, which leaves room for the plus
        // square.
        const QRectF stockLine(info.left(), info.bottom() - 24, info.width() - 34, 24);
        painter->drawText(QRectF(stockLine.left(), stockLine.top(), 18, 24), Qt::AlignCenter,
                          icons::glyph(QStringLiteral("inventory_2")));
        painter->setFont(theme::font(13, QFont::Medium));
        painter->drawText(stockLine.adjusted(22, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QStringLiteral("Stock : %1").arg(stock));
        // The plus square is only drawn; taps anywhere on the tile are handled by the view's
        // clicked signal.
        const QRectF plus(info.right() - 28, info.bottom() - 28, 28, 28);
        painter->setPen(Qt::NoPen);
        painter->setBrush(theme::success);
        painter->drawRoundedRect(plus, 6, 6);
        painter->setPen(Qt::white);
        painter->setFont(icons::font(20));
        painter->drawText(plus, Qt::AlignCenter, icons::glyph(QStringLiteral("add")));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const auto* view = qobject_cast<const QListView*>(option.widget);
        // With uniform item sizes, every tile takes the grid size that layoutTiles() sets; 180×250
        // applies only outside a QListView.
        return view ? view->gridSize() : QSize(180, 250);
    }

private:
    POSHomePageState& state_;
};

} // namespace

TillProductGrid::TillProductGrid(POSHomePageState& state, QWidget* parent)
    : QListView(parent), state_(state), model_(new TillProductModel(state, this))
{
    setObjectName(QStringLiteral("productGrid"));
    setModel(model_);
    setItemDelegate(new ProductTileDelegate(state_, this));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    // Items are laid out 200 at a time, so a long product list does not hold up the first paint.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    setViewportMargins(kMargin, 2, kMargin - kSpacing, 12);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));

    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        // The index is checked against the current list before use, in case the list changed after
        // the index was made.
        if (index.isValid() && index.row() < state_.visibleProducts().size())
            state_.addToCart(state_.visibleProducts().at(index.row()));
    });
    // Cart edits change only badges, not the rows, so a viewport repaint is enough and no model
    // reset is needed.
    connect(&state_, &POSHomePageState::cartChanged, viewport(), qOverload<>(&QWidget::update));
}

QRect TillProductGrid::tileRect(int position) const
{
    return visualRect(model_->index(position, 0));
}

void TillProductGrid::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // This runs after the base class so that viewport()->width() already holds the new size.
    layoutTiles();
}

void TillProductGrid::layoutTiles()
{
    const int available = viewport()->width();
    // A width of 800 gives 800 / 181 = 4 columns of 200, a tile 189 wide and a cell 189 / 0.7 =
    // 270 + 11 = 281 high. A width of 300 gives 1 column, which is raised to 2 columns of 150 and
    // cells 198 + 11 = 209 high.
    const int columns = std::max(kMinimumColumns, available / (kMinimumTileWidth + kSpacing));
    // The floor of 60 keeps a tiny viewport from producing zero-width or negative tiles.
    const int columnWidth = std::max(60, available / columns);
    const int tileWidth = columnWidth - kSpacing;
    const QSize grid(columnWidth, int(tileWidth / kTileRatio) + kSpacing);
    // The grid is set only when it changes, so a resize that keeps the same cells does not force
    // another layout.
    if (grid != gridSize())
        setGridSize(grid);
}
