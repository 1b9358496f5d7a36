#pragma once
// What "Ventes du jour" shows: the back office's summary of today's sales for the till's scope. It
// loads on opening, again each time the network comes back while the screen is open, and on a pull.
// No summary (offline, refused, no open activity in manual mode) reads "Connexion internet requise".

#include "models/today_sales_model.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

class TodaySalesPageState : public QObject {
    Q_OBJECT
public:
    explicit TodaySalesPageState(QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::optional<TodaySalesModel>& model() const { return model_; }

    // Loads are not serialised: the one that ends last decides what is shown.
    QCoro::Task<void> loadSales();
    // Follows the network from now until the state is gone.
    void listenConnectivity();

    // The till's screen money: "1 234 568 FC" (whole francs), "12,30 USD".
    static QString formatCurrency(const QString& currency, double amount);
    // Each currency's total (or average) joined with " • "; without per-currency figures, the overall
    // one in francs.
    QString currencyTotalsText(bool average) const;

signals:
    void changed();

private:
    bool loading_ = true;
    std::optional<TodaySalesModel> model_;
};
