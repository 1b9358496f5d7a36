#pragma once
// One line of the cart panel: the product name and the line amount with the currency label, then
// minus, the quantity, plus, and the price and remove buttons. On a panel wide enough the line is
// compact: the name over the amount on the left and the controls on the same row, so that a short
// window still shows several lines.

#include "models/cart_item.h"

#include <QFrame>

class QGridLayout;
class QLabel;
class QToolButton;

class CartLineRow : public QFrame {
    Q_OBJECT
public:
    // A line is this tall: the name and amount over a row of 44-pixel controls.
    static constexpr int kHeight = 78;
    // A compact line: one row of 44-pixel controls, the name and the amount beside them.
    static constexpr int kCompactHeight = 48;

    explicit CartLineRow(QWidget* parent = nullptr);

    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    static int heightFor(bool compact) { return compact ? kCompactHeight : kHeight; }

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
    void arrange();

    int index_ = -1;
    bool compact_ = false;
    QGridLayout* grid_;
    QLabel* name_;
    QLabel* quantity_;
    QLabel* amount_;
    QList<QWidget*> tabStops_;
};
