/*
 * Builds the till's product grid as a stacked layout that holds the grid view and an empty-state
 * panel. The constructor creates the model and the picture cache as children of this widget and
 * hands both to the view. It forwards the view's productActivated signal unchanged and picks the
 * page to show when it is built and after each model reset.
 */
#include "pos/catalogue/product_grid.h"

#include "pos/catalogue/product_grid_model.h"
#include "pos/catalogue/product_grid_view.h"
#include "pos/catalogue/tile_pictures.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Returns a widget with no parent; the stacked layout reparents it when it is added, so
// ProductGrid owns it from then on.
QWidget* emptyState()
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("productGridEmpty"));
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    auto* icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("inventory_2"), theme::textSecondary).pixmap(QSize(56, 56)));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("Aucun produit trouvé"));
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setFont(theme::font(18, QFont::Medium));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("Essayez une autre recherche ou catégorie."));
    hint->setObjectName(QStringLiteral("emptyHint"));
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    layout->addStretch();
    return box;
}

} // namespace

ProductGrid::ProductGrid(QWidget* parent)
    : QWidget(parent), model_(new ProductGridModel(this)), pictures_(new TilePictures(this)),
      view_(new ProductGridView(model_, pictures_)), empty_(emptyState()), stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("productGridArea"));
    stack_->addWidget(view_);
    stack_->addWidget(empty_);
    connect(view_, &ProductGridView::productActivated, this, &ProductGrid::productActivated);
    connect(model_, &ProductGridModel::modelReset, this, &ProductGrid::showCurrentState);
    // Nothing resets the model during construction, so this first call is what picks the page. A
    // new model has no rows, so the empty state shows until a catalogue arrives.
    showCurrentState();
}

bool ProductGrid::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void ProductGrid::showCurrentState()
{
    // Only the model's row count decides the page: a filter that keeps no product shows the empty
    // state even when the catalogue itself is not empty.
    stack_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : view_);
}
