#pragma once
// How the till judges the difference between what a cashier counted and what they sold. Amounts are
// binary doubles, so 100.09 − 100.1 comes out as −0.00999…: compared as it is, a one-centime shortfall
// would need no justification and a −0.009 one would read "MANQUANT". The difference is rounded to a
// billionth first, far below the smallest unit of any currency, so every threshold sees the decimal
// value. The store, the closure screen and the history all judge with these functions.

#include <cmath>

namespace count_difference {

// From this size on, in either direction, a count needs a justification.
constexpr double kJustificationThreshold = 0.01;
// Beyond this size a count is "MANQUANT" or "SURPLUS"; within it, "CORRECT".
constexpr double kStatusTolerance = 0.009;
// The closure screen's "Caisse équilibrée".
constexpr double kBalancedTolerance = 0.000001;

inline double rounded(double difference) { return std::round(difference * 1e9) / 1e9; }

// counted − reference, as the decimal amounts say.
inline double of(double counted, double reference) { return rounded(counted - reference); }

inline bool needsJustification(double difference) { return std::abs(rounded(difference)) >= kJustificationThreshold; }
inline bool isShortfall(double difference) { return rounded(difference) < -kStatusTolerance; }
inline bool isSurplus(double difference) { return rounded(difference) > kStatusTolerance; }

} // namespace count_difference
