#pragma once
// Paints one product tile of the grid, with no widget and no style sheet per tile: the picture (or its
// placeholder), the category label and the cart quantity badge over it, then the name, the price, the
// stock line and the green plus square. Fonts and icon pixmaps are made once and reused; texts that do
// not fit are cut with an ellipsis.
//
// A tile is drawn once into a pixmap at the screen's pixel ratio and then copied: the pixmaps are kept
// in a cache keyed by everything the tile shows (texts, stock, quantity in the cart, which picture and
// whether it has arrived, size, ratio, focus, the colour behind it), so a tile whose badge or picture
// changes gets a new key and is drawn again, and a tile scrolled back into sight is only copied.
// The pixmaps are opaque, filled with the colour behind the tiles, so text is drawn as on the screen.
// A tile not kept yet that the paint redraws whole for the first time (the first frame) is drawn
// straight on the view; tiles drawn in part (a strip at a time as a scroll brings them in) or drawn
// whole again are kept.

#include <QFont>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QRegion>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class ProductGridModel;
class TilePictures;

class ProductTileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kGap = 11;             // between tiles, both ways
    static constexpr int kCategoryMaxWidth = 105;
    static constexpr double kAspectRatio = 0.7; // width / height
    // About 160 tiles of 160 × 229 at ratio 1 (147 KB each), 40 at ratio 2: a few screens either way.
    static constexpr qsizetype kTileCacheBytes = 24 * 1024 * 1024;
    static constexpr qsizetype kGroundCacheBytes = 4 * 1024 * 1024;
    static constexpr int kMaxLines = 4096;
    static constexpr int kMaxPieces = 256;

    ProductTileDelegate(const ProductGridModel* model, TilePictures* pictures, QObject* parent = nullptr);

    // The size of a tile and of the cell that holds it with its gaps.
    void setTileSize(QSize tile) { tile_ = tile; }
    QSize tileSize() const { return tile_; }
    QSize cellSize() const { return tile_ + QSize(kGap, kGap); }
    // Where the picture goes inside a tile at the origin.
    QRect pictureRect() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The part of the view the paint under way redraws (none outside a paint): a tile inside it whole
    // and not kept yet is drawn straight on the view.
    void setRepainted(const QRegion& region) { repainted_ = region; }

    // Tiles drawn and kept: for tests and the benchmark.
    int cachedTileCount() const { return static_cast<int>(tiles_.count()); }
    qsizetype cachedTileBytes() const { return tiles_.totalCost(); }

private:
    struct Picture;
    // What every tile of one look shares: the rounded surface (with the focus ring, and the placeholder
    // when there is no picture to draw), and for a picture, the band that rounds its top corners.
    struct Ground {
        QPixmap tile;
        QPixmap corners;
    };
    // A line of text that many tiles show (a category, a price, a stock), cut to its width and laid out once.
    struct Line {
        QStaticText text;
        qreal width = 0;
        int advance = 0;
    };
    enum class TextRole { Small, Price };

    QPixmap drawTile(int row, bool focused, const Picture& picture, const QColor& behind, qreal ratio) const;
    // What a tile shows over its ground, the ground's top left corner at the painter's origin.
    void paintOverGround(QPainter& painter, const Ground& ground, int row, const Picture& picture, qreal ratio) const;
    QString groundKey(bool focused, const Picture& picture, const QColor& behind, qreal ratio) const;
    const Ground& groundOf(bool focused, const Picture& picture, const QColor& behind, qreal ratio) const;
    void paintContent(QPainter& painter, const QRect& tile, const QRect& area, int row, qreal ratio) const;
    const Line& lineOf(const QFont& font, TextRole role, const QString& text, int width) const;
    void drawLine(QPainter& painter, const QFont& font, const Line& line, const QRect& rect, Qt::Alignment alignment) const;
    void paintPicture(QPainter& painter, const QRect& area, const Picture& picture, qreal ratio) const;
    // A small see-through shape every tile shows alike (the category's label, the plus square).
    const QPixmap& pieceOf(const QString& name, QSize size, qreal ratio,
                           const std::function<void(QPainter&, const QRect&)>& draw) const;
    void paintPlaceholder(QPainter& painter, const QRect& area, const QString& iconName, qreal ratio) const;
    const QPixmap& icon(const QString& name, const QColor& color, int size, qreal ratio) const;

    const ProductGridModel* model_;
    TilePictures* pictures_;
    QSize tile_{160, 229};
    QFont nameFont_;
    QFont priceFont_;
    QFont smallFont_;
    QFont badgeFont_;
    QRegion repainted_;
    mutable QHash<QString, QPixmap> iconCache_;
    mutable QCache<QString, QPixmap> tiles_{kTileCacheBytes};
    // The keys of the tiles drawn whole straight on the view once.
    mutable QCache<QString, bool> drawnWholeOnce_{kMaxLines};
    mutable QCache<QString, Ground> grounds_{kGroundCacheBytes};
    mutable std::unique_ptr<Ground> lastGround_;
    mutable QCache<QString, Line> lines_{kMaxLines};
    mutable QHash<QString, QPixmap> pieces_;
};
