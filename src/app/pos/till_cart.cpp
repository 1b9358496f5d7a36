/*
 * Keeps the cart's lines in a vector with at most one line per product id. add() merges by id;
 * each position-based edit goes through holds(), so a position that no longer exists is ignored.
 * total() adds unit price times quantity for each line.
 */
#include "pos/till_cart.h"

void TillCart::add(const ProductModel& product)
{
    for (CartItem& line : lines_) {
        if (line.product.id == product.id) {
            ++line.quantity;
            return;
        }
    }
    lines_.push_back(CartItem::forProduct(product));
}

void TillCart::increase(int index)
{
    if (holds(index))
        ++lines_[index].quantity;
}

void TillCart::decrease(int index)
{
    if (!holds(index))
        return;
    // At quantity 1 the line is erased rather than dropped to 0, so decreasing never leaves a zero
    // line behind.
    if (lines_[index].quantity < 2)
        lines_.erase(lines_.begin() + index);
    else
        --lines_[index].quantity;
}

void TillCart::remove(int index)
{
    if (holds(index))
        lines_.erase(lines_.begin() + index);
}

void TillCart::setUnitPrice(int index, double unitPrice)
{
    if (holds(index))
        lines_[index].unitPrice = unitPrice;
}

int TillCart::quantityOf(qint64 productId) const
{
    int quantity = 0;
    for (const CartItem& line : lines_) {
        // There is no early return, so the last matching line wins; while add() is the only way
        // in, there is only one.
        if (line.product.id == productId)
            quantity = line.quantity;
    }
    return quantity;
}

double TillCart::total() const
{
    double sum = 0.0;
    for (const CartItem& line : lines_)
        sum += line.unitPrice * line.quantity;
    return sum;
}
