#pragma once
// One line of the till's cart: the product sold, how many units and the price of one unit in the main
// currency. The unit price starts as the product's selling price and may be changed by the cashier; the
// quantity is at least 1 (a line that would go below is removed from the cart instead).

#include "models/product_model.h"

struct CartItem {
    ProductModel product;
    int quantity = 1;
    double unitPrice = 0;

    static CartItem forProduct(const ProductModel& product) { return {product, 1, product.prixVente}; }

    // The line amount, unrounded.
    double lineTotal() const { return unitPrice * quantity; }
};
