/*
 * Builds the picker page around a SelectCaissierPageState given a factory for PinPadDialog, so the
 * state can open the code dialog for a chosen name. The body is a stacked layout with three pages
 * (spinner, empty text, scrolling list of tiles), and render picks one each time the state
 * changes, rebuilding the tiles from the state's list. Each tile's click calls selectCaissier with
 * its own name. The list is loaded once control returns to the event loop, and the state's
 * finished signal ends the page through the navigator with its result.
 */
#include "pages/caissiers/select_caissier_page.h"

#include "pages/caissiers/caissier_tile.h"
#include "pages/caissiers/pin_pad_dialog.h"
#include "pages/caissiers/select_caissier_page_state.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

namespace {

// Puts the content at the top, centred across, with a stretch under it so it does not fill the
// height.
QWidget* centred(QWidget* content)
{
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(content, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch();
    return holder;
}

} // namespace

SelectCaissierPage::SelectCaissierPage(bool canClose, QWidget* parent)
    : QWidget(parent),
      state_(new SelectCaissierPageState(
          canClose, [](const QString& nom, PinPadRules rules) { return new PinPadDialog(nom, std::move(rules)); }, this)),
      close_(new QToolButton), body_(new QStackedLayout), tilesPage_(new QWidget), tiles_(new QVBoxLayout(tilesPage_))
{
    setObjectName(QStringLiteral("selectCaissierPage"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme::navyDeep);
    setPalette(background);

    close_->setObjectName(QStringLiteral("closeButton"));
    close_->setIcon(icons::icon(QStringLiteral("close")));
    close_->setIconSize(QSize(24, 24));
    close_->setToolTip(QStringLiteral("Fermer"));
    // Without the close button the page can only finish through a choice of cashier.
    close_->setVisible(canClose);
    ui::connectSafely(close_, &QToolButton::clicked, state_, QStringLiteral("Choix du caissier : fermer"),
                      [state = state_] { state->close(); });
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(close_);
    topRow->addStretch();

    auto* badge = new QLabel;
    badge->setPixmap(icons::icon(QStringLiteral("badge"), theme::sky).pixmap(QSize(64, 64), devicePixelRatioF()));
    badge->setAlignment(Qt::AlignCenter);

    tiles_->setContentsMargins(0, 0, 0, 0);
    tiles_->setSpacing(10);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("caissierList"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(tilesPage_);
    // With both backgrounds off, the page's colour shows behind the tiles.
    tilesPage_->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);

    // The pages are added in the order render uses: 0 spinner, 1 empty text, 2 list.
    body_->addWidget(centred(new ProgressSpinner(Qt::white, 40)));
    body_->addWidget(centred(ui::centredLabel(QStringLiteral("emptyText"), QStringLiteral("Aucun caissier configuré"), 16)));
    body_->addWidget(scroll);

    auto* column = new QWidget;
    column->setMaximumWidth(480);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(24, 8, 24, 24);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(badge);
    columnLayout->addWidget(ui::centredLabel(QStringLiteral("pickerTitle"), QStringLiteral("Qui prend la caisse ?"), 24, QFont::Medium));
    auto* hint = ui::centredLabel(QStringLiteral("pickerHint"), QStringLiteral("Sélectionnez votre nom, puis entrez votre code"), 15);
    hint->setForegroundRole(QPalette::PlaceholderText);
    columnLayout->addWidget(hint);
    columnLayout->addSpacing(12);
    columnLayout->addLayout(body_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->addLayout(topRow);
    // The column takes the width up to its maximum, so that long names are not cut on a wide window.
    auto* centreRow = new QHBoxLayout;
    centreRow->addStretch(1);
    // With stretches of 1 on each side against 100, the column takes nearly all the width until it
    // reaches its maximum of 480.
    centreRow->addWidget(column, 100);
    centreRow->addStretch(1);
    layout->addLayout(centreRow, 1);

    connect(state_, &SelectCaissierPageState::changed, this, &SelectCaissierPage::render);
    connect(state_, &SelectCaissierPageState::finished, this, [this](bool chosen) { ui::navigator().finish(this, chosen); });
    render();
    // Loading is deferred until the constructor has returned, and after the first render.
    ui::callSafelyLater(state_, QStringLiteral("Chargement des caissiers"), [state = state_] { state->load(); });
}

void SelectCaissierPage::render()
{
    if (state_->isLoading()) {
        body_->setCurrentIndex(0);
    } else if (state_->caissiers().empty()) {
        body_->setCurrentIndex(1);
    } else {
        fillTiles();
        body_->setCurrentIndex(2);
    }
}

void SelectCaissierPage::fillTiles()
{
    // Every item is taken out, the previous trailing stretch included; tiles are deleted through
    // deleteLater, and items without a widget are simply deleted.
    while (QLayoutItem* item = tiles_->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    int index = 0;
    for (const SelectCaissierPageState::Caissier& caissier : state_->caissiers()) {
        auto* tile = new CaissierTile(caissier.nom);
        // Tiles are named caissierTile0, caissierTile1 and so on, in list order.
        tile->setObjectName(QStringLiteral("caissierTile%1").arg(index++));
        // The name is captured by value, so the slot does not depend on the state's list staying
        // as it is.
        connect(tile, &CaissierTile::clicked, state_, [state = state_, nom = caissier.nom] { state->selectCaissier(nom); });
        tiles_->addWidget(tile);
    }
    // The trailing stretch keeps the tiles packed at the top of the scroll area.
    tiles_->addStretch();
}
