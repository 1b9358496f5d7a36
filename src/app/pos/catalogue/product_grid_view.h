#pragma once
// The product grid: a QListView laid out left to right, wrapping, every item the same size, scrolled
// by the pixel. It sizes its tiles from its width (two columns on a narrow window, more on a wide one,
// each tile 0.7 as wide as it is high, 11 pixels between tiles, margins 14 on the sides, 2 at the top
// and 12 at the bottom) and redraws only the visible tiles whose picture has just arrived.
//
// A tap (or Enter) on a tile emits productActivated with the product's row in the model.

#include <QListView>

class ProductGridModel;
class ProductTileDelegate;
class TilePictures;

class ProductGridView : public QListView {
    Q_OBJECT
public:
    static constexpr int kMinTileWidth = 150;
    static constexpr int kSideMargin = 14;
    static constexpr int kTopMargin = 2;
    static constexpr int kBottomMargin = 12;

    ProductGridView(ProductGridModel* model, TilePictures* pictures, QWidget* parent = nullptr);

    ProductGridModel* gridModel() const { return model_; }
    ProductTileDelegate* tileDelegate() const { return delegate_; }
    TilePictures* pictures() const { return pictures_; }
    int columnCount() const { return columns_; }
    // Recomputes the tile size for the current width and lays the items out again when it changed.
    void updateTileSize();
    // The first and last model rows at least partly visible; (-1, -1) when none.
    std::pair<int, int> visibleRows() const;

signals:
    void productActivated(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pictureArrived(const QString& key);

    ProductGridModel* model_;
    TilePictures* pictures_;
    ProductTileDelegate* delegate_;
    int columns_ = 2;
};
