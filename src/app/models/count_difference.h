#pragma once
// How the till judges the difference between what a cashier counted and what they sold. Amounts are
// binary doubles, so 100.09 − 100.1 comes out as −0.00999…: compared as it is, a one-centime shortfall
// would need no justification and a −0.009 one would read "MANQUANT". So the difference is taken as
// exact money, and a difference already stored is rounded to a billionth, far below the smallest unit
// of any currency: every threshold sees the decimal value. The store, the closure screen and the
// history all judge with these functions.

#include "models/exact_money.h"

#include <cmath>
#include <optional>

namespace count_difference {

// From this size on, in either direction, a count needs a justification.
constexpr double kJustificationThreshold = 0.01;
// Beyond this size a count is "MANQUANT" or "SURPLUS"; within it, "CORRECT".
constexpr double kStatusTolerance = 0.009;
// The closure screen's "Caisse équilibrée".
constexpr double kBalancedTolerance = 0.000001;

inline double rounded(double difference) { return std::round(difference * 1e9) / 1e9; }

// counted − reference, as the decimal amounts say: subtracted as exact money, counted in cents
// whatever the currency (a franc amount keeps its fraction that way).
inline double of(double counted, double reference)
{
    const std::optional<ExactMoney> exactCounted = ExactMoney::of(counted, ExactMoney::Unit::Cent);
    const std::optional<ExactMoney> exactReference = ExactMoney::of(reference, ExactMoney::Unit::Cent);
    if (exactCounted && exactReference)
        return (*exactCounted - *exactReference).amount();
    return rounded(counted - reference);
}

inline bool needsJustification(double difference) { return std::abs(rounded(difference)) >= kJustificationThreshold; }
inline bool isShortfall(double difference) { return rounded(difference) < -kStatusTolerance; }
inline bool isSurplus(double difference) { return rounded(difference) > kStatusTolerance; }

} // namespace count_difference
