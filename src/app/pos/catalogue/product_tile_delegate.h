#pragma once
// Paints one product tile of the grid, with no widget and no style sheet per tile: the picture (or its
// placeholder), the category label and the cart quantity badge over it, then the name, the price, the
// stock line and the green plus square. Fonts and icon pixmaps are made once and reused; texts that do
// not fit are cut with an ellipsis.

#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

class ProductGridModel;
class TilePictures;

class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 11;             // between tiles, both ways
    static constexpr int kCategoryMaxWidth = 105;
    static constexpr double kAspectRatio = 0.7; // width / height

    ProductTileDelegate(const ProductGridModel* model, TilePictures* pictures, QObject* parent = nullptr);

    // The size of a tile and of the cell that holds it with its gaps.
    void setTileSize(QSize tile) { tile_ = tile; }
    QSize tileSize() const { return tile_; }
    QSize cellSize() const { return tile_ + QSize(kGap, kGap); }
    // Where the picture goes inside a tile at the origin.
    QRect pictureRect() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void paintPicture(QPainter& painter, const QRect& area, int row, qreal ratio) const;
    void paintPlaceholder(QPainter& painter, const QRect& area, const QString& iconName, qreal ratio) const;
    const QPixmap& icon(const QString& name, const QColor& color, int size, qreal ratio) const;

    const ProductGridModel* model_;
    TilePictures* pictures_;
    QSize tile_{160, 229};
    QFont nameFont_;
    QFont priceFont_;
    QFont smallFont_;
    QFont badgeFont_;
    mutable QHash<QString, QPixmap> iconCache_;
};
