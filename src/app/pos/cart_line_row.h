#pragma once
// One line of the cart panel: the product name and the line amount with the currency label, then
// minus, the quantity, plus, and the price and remove buttons.

#include "models/cart_item.h"

#include <QFrame>

class QLabel;
class QToolButton;

class CartLineRow : public QFrame {
    Q_OBJECT
public:
    // Every line is this tall: the name and amount over a row of 44-pixel controls.
    static constexpr int kHeight = 78;

    explicit CartLineRow(QWidget* parent = nullptr);

    void setLine(int index, const CartItem& line, const QString& currencyLabel);
    int index() const { return index_; }
    // Its buttons in the order they show, for the Tab key.
    const QList<QWidget*>& tabStops() const { return tabStops_; }

signals:
    void editPrice(int index);
    void remove(int index);
    void decrease(int index);
    void increase(int index);

private:
    int index_ = -1;
    QLabel* name_;
    QLabel* quantity_;
    QLabel* amount_;
    QList<QWidget*> tabStops_;
};
