#pragma once
// The till screen. For now it shows that the merchant's session is open and leads to the diagnostic
// log; the catalogue, the cart and the payment arrive with the till's own work.

#include <QWidget>

class POSHomePage : public QWidget {
    Q_OBJECT
public:
    explicit POSHomePage(QWidget* parent = nullptr);
};
