#pragma once
// "Rapport situation": today's date, the button that prints the daily report, and the recent sales
// of the till's scope, each with its duplicate and cancel buttons. Everything comes from the back
// office; the screen needs a connection to show anything.

#include <QWidget>

class ReportPageState;
class QStackedLayout;
class QVBoxLayout;

class ReportPage : public QWidget {
    Q_OBJECT
public:
    explicit ReportPage(QWidget* parent = nullptr);

    ReportPageState& state() const { return *state_; }

private:
    void render();
    QWidget* saleCard(int index);

    ReportPageState* state_;
    QStackedLayout* body_;
    QVBoxLayout* salesList_;
};
