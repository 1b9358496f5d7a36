#include "pos/catalogue/product_grid_view.h"

#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_tile_delegate.h"
#include "pos/catalogue/tile_pictures.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

ProductGridView::ProductGridView(ProductGridModel* model, TilePictures* pictures, QWidget* parent)
    : QListView(parent), model_(model), pictures_(pictures), delegate_(new ProductTileDelegate(model, pictures, this))
{
    setObjectName(QStringLiteral("productGrid"));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(0);
    setMovement(QListView::Static);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(false);
    // The viewport is opaque, filled with the page's colour (the tiles are drawn on it too): Qt then
    // scrolls by moving the pixels already drawn and paints only the strip that comes in, where a
    // see-through viewport is repainted whole at every step of a scroll.
    QPalette surface = palette();
    surface.setColor(QPalette::Base, theme::navyDeep);
    setPalette(surface);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setItemDelegate(delegate_);
    setModel(model_);
    // The gap after the last column and under the last row is part of each cell.
    setViewportMargins(kSideMargin, kTopMargin, kSideMargin - ProductTileDelegate::kGap,
                       kBottomMargin - ProductTileDelegate::kGap);
    verticalScrollBar()->setSingleStep(24);

    ui::connectSafely(this, &QListView::clicked, this, QStringLiteral("Choix du produit"),
                      [this](const QModelIndex& index) { emit productActivated(index.row()); });
    ui::connectSafely(this, &QListView::activated, this, QStringLiteral("Choix du produit"),
                      [this](const QModelIndex& index) { emit productActivated(index.row()); });
    connect(pictures_, &TilePictures::pictureReady, this, &ProductGridView::pictureArrived);
}

void ProductGridView::paintEvent(QPaintEvent* event)
{
    delegate_->setRepainted(event->region());
    QListView::paintEvent(event);
    delegate_->setRepainted(QRegion());
}

void ProductGridView::updateTileSize()
{
    // The width the list lays its rows out in: it keeps room for the scroll bar even before it shows.
    int available = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        available -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // Each cell holds a tile and the gap after it; the right viewport margin is 14 less that gap.
    const int columns = std::max(2, available / (kMinTileWidth + ProductTileDelegate::kGap));
    const int tileWidth = std::max(available / columns - ProductTileDelegate::kGap, 1);
    const QSize tile(tileWidth, static_cast<int>(tileWidth / ProductTileDelegate::kAspectRatio));
    if (tile == delegate_->tileSize() && columns == columns_)
        return;
    columns_ = columns;
    delegate_->setTileSize(tile);
    // Every item has the new size: lay them out again now, not on a later turn.
    doItemsLayout();
}

void ProductGridView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    updateTileSize();
}

std::pair<int, int> ProductGridView::visibleRows() const
{
    if (model_->rowCount() == 0)
        return {-1, -1};
    const QSize cell = delegate_->cellSize();
    const int scrolled = verticalOffset();
    const int firstLine = std::max(scrolled / std::max(cell.height(), 1), 0);
    const int lastLine = (scrolled + viewport()->height()) / std::max(cell.height(), 1);
    const int first = std::min(firstLine * columns_, model_->rowCount() - 1);
    const int last = std::min((lastLine + 1) * columns_ - 1, model_->rowCount() - 1);
    return {first, last};
}

void ProductGridView::pictureArrived(const QString& key)
{
    const auto [first, last] = visibleRows();
    if (first < 0)
        return;
    const QSize pictureSize = delegate_->pictureRect().size();
    const qreal ratio = viewport()->devicePixelRatioF();
    for (int row = first; row <= last; ++row) {
        if (TilePictures::keyOf(model_->pictureAt(row), pictureSize, ratio) == key)
            viewport()->update(visualRect(model_->index(row)));
    }
}
