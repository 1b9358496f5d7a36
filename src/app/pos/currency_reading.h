#pragma once
// The merchant's currency row as the till takes it: a main currency only when the code is "CDF" or
// "USD" (any case), a rate only when it is finite and above 0. What is missing or unusable leaves the
// till's current value in place, so a bad row never replaces a good rate.

#include "platform/sql_value.h"

#include <QString>

#include <optional>

struct CurrencyReading {
    std::optional<QString> code;
    std::optional<double> rate;

    static CurrencyReading fromRow(const SqlRow& row);
};
