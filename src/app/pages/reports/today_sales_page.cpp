/*
 * Shows today's sales summary from TodaySalesPageState on a stacked body of three pages: a
 * spinner, the offline message and a scrolling list of four figure cards plus a details box. The
 * state's changed signal drives render(), which picks the page and fills the labels. The app bar's
 * refresh button and a pull on the list both go through refresh(), which starts the pull's spinner
 * and asks the state to load again. The constructor wires changed before its first render, and
 * only then starts following the network and queues the first load.
 */
#include "pages/reports/today_sales_page.h"

#include "pages/reports/today_sales_page_state.h"
#include "ui/app_bar.h"
#include "ui/centred.h"
#include "ui/fitted_label.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/pull_to_refresh.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString pageStyle()
{
    // QString::arg fills the lowest-numbered placeholders left, every occurrence of each: the
    // first call sets %1 and %2, the radius fills both uses of %3, and the last call sets %4 to
    // %6.
    return QStringLiteral(R"(
#todaySalesPage { background: %1; }
QFrame#figureCard { background: %2; border-radius: %3px; }
QLabel#figureTitle { color: %4; }
QFrame#detailsBox { background: white; border-radius: %3px; }
QFrame#detailsBox QLabel { color: %5; }
QFrame#detailsBox QLabel#detailLabel { color: %6; }
QLabel#offlineText { color: %4; }
)")
        .arg(theme::navyDeep.name(), theme::navyRaised.name())
        .arg(theme::kRadius)
        .arg(theme::textSecondary.name(), theme::navy.name(), theme::navyRaised.name());
}

} // namespace

// Members initialise in declaration order (state_, body_, list_, pull_), so list_ already exists
// when PullToRefresh receives it.
TodaySalesPage::TodaySalesPage(QWidget* parent)
    : QWidget(parent), state_(new TodaySalesPageState(this)), body_(new QStackedLayout), list_(new QScrollArea), pull_(new PullToRefresh(list_))
{
    setObjectName(QStringLiteral("todaySalesPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle());

    auto* bar = new AppBar(QStringLiteral("📅 Ventes du jour"));
    QToolButton* refreshButton = bar->addAction(QStringLiteral("refreshButton"), QStringLiteral("refresh"), QStringLiteral("Actualiser"));
    ui::connectSafely(refreshButton, &QToolButton::clicked, this, QStringLiteral("Actualisation des ventes du jour"),
                      [this] { refresh(); });

    auto* offline = new QLabel(QStringLiteral("Connexion internet requise"));
    offline->setObjectName(QStringLiteral("offlineText"));
    offline->setFont(theme::font(17, QFont::Medium));

    auto* heading = new QLabel(QStringLiteral("Aujourd'hui"));
    heading->setObjectName(QStringLiteral("todayHeading"));
    heading->setFont(theme::font(22, QFont::Bold));

    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // figureCard stores each new value label through the pointer it is given, so tickets_ and the
    // other figure members are filled here, before render() writes to them.
    grid->addWidget(figureCard(QStringLiteral("ticketsCard"), QStringLiteral("receipt_long"), QStringLiteral("Tickets"), &tickets_), 0, 0);
    grid->addWidget(figureCard(QStringLiteral("totalCard"), QStringLiteral("payments"), QStringLiteral("Total vendu"), &total_), 0, 1);
    grid->addWidget(figureCard(QStringLiteral("averageCard"), QStringLiteral("analytics"), QStringLiteral("Moyenne / ticket"), &average_), 1, 0);
    grid->addWidget(figureCard(QStringLiteral("topCard"), QStringLiteral("star"), QStringLiteral("Top produit"), &topQuantity_), 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* details = new QFrame;
    details->setObjectName(QStringLiteral("detailsBox"));
    auto* detailsLayout = new QVBoxLayout(details);
    detailsLayout->setContentsMargins(16, 14, 16, 14);
    detailsLayout->setSpacing(10);
    auto* detailsTitle = new QLabel(QStringLiteral("Détails"));
    detailsTitle->setFont(theme::font(17, QFont::Bold));
    detailsLayout->addWidget(detailsTitle);
    detailsLayout->addWidget(detailRow(QStringLiteral("Première vente"), &firstSale_));
    detailsLayout->addWidget(detailRow(QStringLiteral("Dernière vente"), &lastSale_));
    detailsLayout->addWidget(detailRow(QStringLiteral("Produit top"), &topProduct_));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(heading);
    column->addLayout(grid);
    column->addWidget(details);
    column->addStretch();
    list_->setObjectName(QStringLiteral("todaySalesList"));
    list_->setWidgetResizable(true);
    list_->setWidget(content);
    pull_->setWheelPulls(true);
    connect(pull_, &PullToRefresh::refreshRequested, this, &TodaySalesPage::refresh);

    // Insertion order fixes the indices render() uses: 0 is the spinner, 1 the offline text, 2 the
    // list.
    body_->addWidget(ui::centred({new ProgressSpinner(Qt::white)}));
    body_->addWidget(ui::centred({offline}));
    body_->addWidget(list_);

    AppBar::layOutScreen(this, bar, body_);

    // changed is connected before anything can load, so no result is missed; the direct render()
    // then shows the spinner, because loading_ starts true.
    connect(state_, &TodaySalesPageState::changed, this, &TodaySalesPage::render);
    render();
    state_->listenConnectivity();
    // The lambda captures the state pointer rather than this.
    ui::callSafelyLater(state_, QStringLiteral("Chargement des ventes du jour"),
                        [state = state_] { state->loadSales(); });
}

// Every card shares the object name figureCard, so one stylesheet rule styles them all. The
// distinct name goes to the accessible name, and the value label gets it with a Value suffix:
// ticketsCard gives ticketsCardValue.
QWidget* TodaySalesPage::figureCard(const QString& objectName, const QString& icon, const QString& title, FittedLabel** value)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("figureCard"));
    card->setAccessibleName(objectName);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* iconLabel = new QLabel;
    iconLabel->setPixmap(icons::icon(icon, theme::sky, 22).pixmap(22, 22));
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("figureTitle"));
    titleLabel->setFont(theme::font(13, QFont::Medium));
    top->addWidget(iconLabel);
    top->addWidget(titleLabel, 1);
    *value = new FittedLabel(theme::font(24, QFont::Bold), 11);
    (*value)->setObjectName(objectName + QStringLiteral("Value"));
    layout->addLayout(top);
    layout->addWidget(*value);
    return card;
}

// Uses the same out-parameter pattern as figureCard. The value takes the row's stretch and is
// right-aligned, so it sits against the right edge, opposite its caption.
QWidget* TodaySalesPage::detailRow(const QString& label, QLabel** value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(label);
    name->setObjectName(QStringLiteral("detailLabel"));
    *value = new QLabel;
    (*value)->setFont(theme::font(15, QFont::Medium));
    (*value)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(name);
    layout->addWidget(*value, 1);
    return row;
}

void TodaySalesPage::refresh()
{
    // The pull's spinner stays on until the next changed signal, when render() turns it off.
    pull_->setRefreshing(true);
    state_->loadSales();
}

void TodaySalesPage::render()
{
    pull_->setRefreshing(false);
    const std::optional<TodaySalesModel>& model = state_->model();
    // loading_ only goes from true to false, so the spinner page appears just until the first load
    // ends. Later reloads keep the current page until their result arrives.
    if (state_->isLoading()) {
        body_->setCurrentIndex(0);
        return;
    }
    if (!model) {
        body_->setCurrentIndex(1);
        return;
    }
    // Both top-product fields key on the name. With topProduit "Pain" and topQuantite 12, the card
    // shows 12 and the detail "Pain (12)". With an empty name, both show "-" whatever the
    // quantity.
    const bool hasTop = !model->topProduit.isEmpty();
    tickets_->setText(QString::number(model->tickets));
    // false asks for the totals and true for the per-ticket averages, in the same per-currency
    // format.
    total_->setText(state_->currencyTotalsText(false));
    average_->setText(state_->currencyTotalsText(true));
    topQuantity_->setText(hasTop ? QString::number(model->topQuantite) : QStringLiteral("-"));
    firstSale_->setText(model->premiereVente.isEmpty() ? QStringLiteral("-") : model->premiereVente);
    lastSale_->setText(model->derniereVente.isEmpty() ? QStringLiteral("-") : model->derniereVente);
    topProduct_->setText(hasTop ? model->topProduit + QStringLiteral(" (%1)").arg(model->topQuantite) : QStringLiteral("-"));
    body_->setCurrentIndex(2);
}
