/*
 * Builds the "Rapport situation" screen: a scrolling column with today's date card, the
 * daily-report print button and one card per recent sale, stacked behind a spinner page. Each
 * button starts the matching coroutine on ReportPageState. The state's changed signal drives
 * render, which picks the spinner or the list and rebuilds every sale card; sales are loaded only
 * after the constructor has returned.
 */
#include "pages/reports/report_page.h"

#include "formatters.h"
#include "pages/reports/report_page_state.h"
#include "platform/platform.h"
#include "ui/app_bar.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/safe_slot.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString pageStyle()
{
    // The placeholders are filled by the chained arg calls in order: %1 and %2 colours, %3 the
    // radius, then %4 to %9 in one call, so the hover shades %8 and %9 come last even though they
    // appear earlier in the sheet.
    return QStringLiteral(R"(
#reportPage { background: %1; }
QFrame#dateCard, QFrame#saleCard { background: %2; border-radius: %3px; }
QPushButton#printDailyReportButton { background: %4; min-height: 56px; font-size: 16px; }
QPushButton#printDailyReportButton:hover { background: %8; }
QToolButton#cancelSaleButton { background: %5; border-radius: 24px; }
QToolButton#cancelSaleButton:hover { background: %9; }
QToolButton#duplicateButton { background: %6; border-radius: 24px; }
QLabel#saleAmount { color: %7; }
)")
        .arg(theme::navyDeep.name(), theme::navyRaised.name())
        .arg(theme::kRadius)
        .arg(theme::success.name(), theme::danger.name(), theme::blue.name(), theme::textSecondary.name(),
             theme::success.lighter(115).name(), theme::danger.lighter(115).name());
}

QLabel* iconLabel(const QString& name, const QColor& color, int size)
{
    auto* label = new QLabel;
    // The pixmap is drawn at the requested size and the label fixed to it, so the layout does not
    // stretch the icon.
    label->setPixmap(icons::icon(name, color, size).pixmap(size, size));
    label->setFixedSize(size, size);
    return label;
}

// Today as "05 mars 2025": day, full month name in French, year.
QString todayText()
{
    // The date is read once from the platform clock when the screen is built and is not refreshed
    // later.
    return QLocale(QLocale::French).toString(platform::clock().now().date(), QStringLiteral("dd MMMM yyyy"));
}

} // namespace

ReportPage::ReportPage(QWidget* parent)
    : QWidget(parent), state_(new ReportPageState(this)), body_(new QStackedLayout), salesList_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("reportPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(pageStyle());

    auto* dateCard = new QFrame;
    dateCard->setObjectName(QStringLiteral("dateCard"));
    auto* dateRow = new QHBoxLayout(dateCard);
    dateRow->setContentsMargins(16, 14, 16, 14);
    dateRow->setSpacing(12);
    dateRow->addWidget(iconLabel(QStringLiteral("calendar_today"), theme::sky, 24));
    auto* date = new QLabel(todayText());
    date->setObjectName(QStringLiteral("reportDate"));
    date->setFont(theme::font(18, QFont::Medium));
    dateRow->addWidget(date, 1);

    auto* printReport = new QPushButton(icons::icon(QStringLiteral("print")), QStringLiteral("Imprimer rapport du jour"));
    printReport->setObjectName(QStringLiteral("printDailyReportButton"));
    printReport->setCursor(Qt::PointingHandCursor);
    ui::connectSafely(printReport, &QPushButton::clicked, state_, QStringLiteral("Impression du rapport du jour"),
                      [state = state_] { state->printDailyReport(); });

    auto* heading = new QLabel(QStringLiteral("5 dernières ventes"));
    heading->setObjectName(QStringLiteral("salesHeading"));
    heading->setFont(theme::font(18, QFont::Bold));

    salesList_->setContentsMargins(0, 0, 0, 0);
    salesList_->setSpacing(10);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("reportContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    column->addWidget(dateCard);
    column->addWidget(printReport);
    column->addWidget(heading);
    column->addLayout(salesList_);
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("reportScroll"));
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);

    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new ProgressSpinner(Qt::white), 0, Qt::AlignCenter);
    body_->addWidget(spinnerPage);
    body_->addWidget(scroll);

    AppBar::layOutScreen(this, new AppBar(QStringLiteral("Rapport situation")), body_);

    connect(state_, &ReportPageState::changed, this, &ReportPage::render);
    // loading_ starts true, so this first render shows the spinner page.
    render();
    // Deferred to the event loop so the spinner can appear before the request starts.
    ui::callSafelyLater(state_, QStringLiteral("Chargement des ventes"), [state = state_] { state->loadSales(); });
}

void ReportPage::render()
{
    // Page 0 is the spinner, page 1 the scrolling content.
    body_->setCurrentIndex(state_->isLoading() ? 0 : 1);
    // Later, not now: the old cards may be in the middle of delivering a click.
    while (QLayoutItem* item = salesList_->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            // Hidden right away so the old card vanishes now, while its deletion waits for the
            // event loop.
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    // One card per sale, in the order the state holds them.
    for (int i = 0; i < static_cast<int>(state_->sales().size()); ++i)
        salesList_->addWidget(saleCard(i));
}

QWidget* ReportPage::saleCard(int index)
{
    // render only passes indices below sales().size().
    const RecentSale& sale = state_->sales()[static_cast<size_t>(index)];
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("saleCard"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(QStringLiteral("receipt"), theme::sky, 28));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // For an id "ab12cd34ef" this shows "TKT-AB12CD34".
    auto* ticket = new QLabel(QStringLiteral("TKT-") + sale.reference());
    ticket->setObjectName(QStringLiteral("saleTicket"));
    ticket->setFont(theme::font(16, QFont::Bold));
    // The formatted total followed by the currency code, "CDF" or "USD".
    auto* amount = new QLabel(Formatters::formatNumber(sale.totalTtc) + QLatin1Char(' ') + sale.currency);
    amount->setObjectName(QStringLiteral("saleAmount"));
    texts->addWidget(ticket);
    texts->addWidget(amount);
    row->addLayout(texts, 1);

    auto* duplicate = ui::iconButton(QStringLiteral("duplicateButton"), QStringLiteral("print"), QStringLiteral("Imprimer un duplicata"));
    auto* cancel = ui::iconButton(QStringLiteral("cancelSaleButton"), QStringLiteral("cancel"), QStringLiteral("Annuler la vente"));
    row->addWidget(duplicate);
    row->addWidget(cancel);
    ui::connectSafely(duplicate, &QToolButton::clicked, state_, QStringLiteral("Impression du duplicata"),
                      [state = state_, id = sale.idLocal, reference = sale.reference()] { state->printDuplicate(id, reference); });
    ui::connectSafely(cancel, &QToolButton::clicked, state_, QStringLiteral("Annulation de la vente"),
                      [state = state_, id = sale.idLocal] { state->cancelSale(id); });
    return card;
}
