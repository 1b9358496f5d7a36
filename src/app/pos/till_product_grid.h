#pragma once
// The product grid of the till: tiles over the visible products, built as they scroll into view. Two
// columns on a narrow till; a wider grid gets as many columns as tiles of at least 170 pixels fit,
// so a cashier at a desktop sees a screenful of products rather than two giant tiles. A tile shows the picture (or its placeholder), the category, the cart badge, the name,
// the price and the stock line; a tap anywhere on it adds the product to the cart.

#include <QListView>

class POSHomePageState;
class TillProductModel;

class TillProductGrid : public QListView {
    Q_OBJECT
public:
    static constexpr int kMinimumColumns = 2;
    static constexpr int kMinimumTileWidth = 170;
    static constexpr int kSpacing = 11;
    static constexpr double kTileRatio = 0.7; // width / height

    explicit TillProductGrid(POSHomePageState& state, QWidget* parent = nullptr);

    // The tile of the visible product at `position`, in viewport coordinates.
    QRect tileRect(int position) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTiles();

    POSHomePageState& state_;
    TillProductModel* model_;
};
