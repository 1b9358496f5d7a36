/*
 * Keeps the last fetched summary and a loading flag, and emits changed after each fetch ends.
 * currencyTotalsText turns the summary into the text the page shows.
 */
#include "pages/reports/today_sales_page_state.h"

#include "formatters.h"
#include "platform/connectivity_watch.h"
#include "platform/console.h"
#include "services/today_sales_service.h"

#include <QPointer>
#include <QStringList>

TodaySalesPageState::TodaySalesPageState(QObject* parent) : QObject(parent) {}

QCoro::Task<void> TodaySalesPageState::loadSales()
{
    // The object can be destroyed while the coroutine is suspended on the fetch, so the guard is
    // checked before any member is touched.
    QPointer<TodaySalesPageState> self(this);
    std::optional<TodaySalesModel> model = co_await TodaySalesService::fetchTodaySales();
    if (!self)
        co_return;
    // A failed fetch stores an empty optional, which replaces earlier figures with the offline
    // page.
    model_ = std::move(model);
    loading_ = false;
    emit changed();
}

void TodaySalesPageState::listenConnectivity()
{
    ConnectivityWatch::subscribe(this, [this](Connectivity state) {
        // Every change to any state other than None starts a load; the returned task is not kept.
        if (state != Connectivity::None)
            loadSales();
    });
}

QString TodaySalesPageState::formatCurrency(const QString& currency, double amount)
{
    return Formatters::money(amount, currency);
}

QString TodaySalesPageState::currencyTotalsText(bool average) const
{
    if (!model_)
        return {};
    if (model_->totauxParDevise.empty())
        return formatCurrency(QStringLiteral("CDF"), average ? model_->moyenneTicket : model_->totalVendu);
    QStringList texts;
    for (const CurrencySalesSummary& summary : model_->totauxParDevise)
        texts.append(formatCurrency(summary.devise, average ? summary.moyenneTicket : summary.totalVendu));
    return texts.join(QStringLiteral(" • "));
}
