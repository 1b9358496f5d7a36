#pragma once
// "📅 Ventes du jour": today's tickets, totals and average ticket per currency, the first and last
// sale and the best-selling product, as the back office counts them for the till's scope. Pulling
// the list down loads it again; so does the network coming back while the screen is open.

#include <QWidget>

class FittedLabel;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QStackedLayout;
class TodaySalesPageState;

class TodaySalesPage : public QWidget {
    Q_OBJECT
public:
    explicit TodaySalesPage(QWidget* parent = nullptr);

    TodaySalesPageState& state() const { return *state_; }

private:
    void render();
    QWidget* figureCard(const QString& objectName, const QString& icon, const QString& title, FittedLabel** value);
    QWidget* detailRow(const QString& label, QLabel** value);
    void refresh();

    TodaySalesPageState* state_;
    QStackedLayout* body_;
    QScrollArea* list_;
    PullToRefresh* pull_;
    FittedLabel* tickets_ = nullptr;
    FittedLabel* total_ = nullptr;
    FittedLabel* average_ = nullptr;
    FittedLabel* topQuantity_ = nullptr;
    QLabel* firstSale_ = nullptr;
    QLabel* lastSale_ = nullptr;
    QLabel* topProduct_ = nullptr;
};
