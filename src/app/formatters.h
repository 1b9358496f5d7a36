#pragma once
// The till's money text: an amount rounded to an integer, its digits grouped by three with a space
// ("1 234 568"). Screens and tickets that need another format name it themselves.

#include <QString>

class Formatters {
public:
    static QString formatNumber(double value);
};
