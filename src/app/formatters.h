#pragma once
// The till's money text: an amount rounded to a whole number (halves away from zero) with its digits
// grouped by three with a plain space: 1234567.4 gives "1 234 567", -1234.4 gives "-1 234", -0.4 gives
// "0". Every price, sub-total, VAT amount, total and line amount the till shows or prints uses it, so
// amounts in dollars show without cents; only the change texts keep cents (pos/till_money.h).

#include <QString>

class Formatters {
public:
    static QString formatNumber(double amount);
    static QString formatNumber(qint64 amount);
};
