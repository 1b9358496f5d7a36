#pragma once
// The till's product grid as one unit: the grid view over the catalogue model, with its picture cache,
// and the empty state ("Aucun produit trouvé") shown instead when no product passes the filter.

#include <QWidget>

class ProductGridModel;
class ProductGridView;
class QStackedLayout;
class TilePictures;

class ProductGrid : public QWidget {
    Q_OBJECT
public:
    explicit ProductGrid(QWidget* parent = nullptr);

    ProductGridModel* model() const { return model_; }
    ProductGridView* view() const { return view_; }
    TilePictures* pictures() const { return pictures_; }
    bool showsEmptyState() const;

signals:
    // A tile was tapped: the product at that row of the model.
    void productActivated(int row);

private:
    void showCurrentState();

    ProductGridModel* model_;
    TilePictures* pictures_;
    ProductGridView* view_;
    QWidget* empty_;
    QStackedLayout* stack_;
};
