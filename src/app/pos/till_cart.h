#pragma once
// The till's cart: its lines in the order they were created, at most one per product id. Lines are
// addressed by their position, as the cart panel lists them; a position that no longer exists (a tap
// that arrives after the cart changed) changes nothing.

#include "models/cart_item.h"

#include <vector>

class TillCart {
public:
    const std::vector<CartItem>& lines() const { return lines_; }
    bool isEmpty() const { return lines_.empty(); }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    // One more unit of `product`: its line grows, or a new line (quantity 1, the product's selling
    // price) goes at the end.
    void add(const ProductModel& product);
    void increase(int index);
    // Removes the line when its quantity is below 2.
    void decrease(int index);
    void remove(int index);
    void setUnitPrice(int index, double unitPrice);
    void clear() { lines_.clear(); }
    void replace(std::vector<CartItem> lines) { lines_ = std::move(lines); }

    // The quantity of `productId` in the cart, 0 when it has no line.
    int quantityOf(qint64 productId) const;
    // The sub-total without VAT: the line amounts added in cart order, from 0.0.
    double total() const;

private:
    bool holds(int index) const { return index >= 0 && index < lineCount(); }

    std::vector<CartItem> lines_;
};
