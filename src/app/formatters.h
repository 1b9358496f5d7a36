#pragma once
// The till's money texts, all written from exact money (models/exact_money.h), so that binary noise
// never shows as a unit more or less:
// - formatNumber: an amount rounded to a whole number (halves away from zero) with its digits grouped
//   by three with a plain space: 1234567.4 gives "1 234 567", -1234.4 gives "-1 234", -0.4 gives "0".
//   The prices, sub-totals, VAT amounts, totals and line amounts of the cart and the receipts use it,
//   so amounts in dollars show there without cents.
// - truncated: the change as receipts print it, cut toward zero to the franc ("1 499") or the cent
//   ("3,45").
// - money: an amount on screen with its currency, rounded to the franc ("42 750 FC") or the cent
//   ("1 234,50 USD").

#include "models/exact_money.h"

#include <QString>

class Formatters {
public:
    static QString formatNumber(double amount);
    static QString formatNumber(qint64 amount);

    // Whole francs ("1 234") or cents ("1 234,56", comma before the cents), grouped by three.
    static QString units(qint64 units, ExactMoney::Unit unit);
    // "—" for an amount that is no money (not finite, or beyond what the till counts).
    static QString truncated(double amount, const QString& currency);
    static QString money(double amount, const QString& currency, bool withPlusSign = false);
    // A VAT rate: "16", "16,5", "16,25" (rounded to two decimals, no trailing zero).
    static QString percent(double rate);
    // "USD" for "USD" in any case, else "FC".
    static QString currencyLabel(const QString& currency);
};
