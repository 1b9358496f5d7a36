#pragma once
// The change of a sale as its receipt prints it, and its duplicate again from the sale's stored
// "monnaie" and rate: one rule for both, so the two tickets print the same texts.

#include <QString>

#include <optional>

namespace sale_change {

// The change in the main currency, cut toward zero to the cent ("3,45") or the franc ("1 499").
QString mainText(const QString& mainCurrency, double change);

// The change in the currency that is not the main one. A franc change is divided by the rate and cut
// to the cent; a dollar change is cut to the cent first, then converted (0,71 $ at 2 800 is 1 988 FC).
// Nothing without a valid rate (finite and above 0).
std::optional<double> inOtherCurrency(const QString& mainCurrency, double change, double rate);
// That amount cut to its unit and written as mainText writes it; "N/D" without a valid rate.
QString otherText(const QString& mainCurrency, double change, double rate);

} // namespace sale_change
