#pragma once
// The till screen. For now it shows that the merchant's session is open, downloads the catalogue and
// the cashiers when online, and leads to the diagnostic log; the grid, the cart and the payment arrive
// with the till's own work.

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;

class POSHomePage : public QWidget {
    Q_OBJECT
public:
    explicit POSHomePage(QWidget* parent = nullptr);

private:
    void showStoredCatalogue();
    QCoro::Task<void> downloadCatalogue();

    QLabel* notice_;
};
