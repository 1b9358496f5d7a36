/*
 * Computes the change texts a receipt prints. The main-currency amount goes through
 * Formatters::truncated. The other-currency amount is derived with ExactMoney cents, and "N/D" is
 * printed when no valid rate is given. isUsd decides the direction of conversion from the main
 * currency's money unit.
 */
#include "models/sale_change.h"

#include "formatters.h"
#include "models/exact_money.h"

#include <cmath>

namespace sale_change {

namespace {

const QString kUsd = QStringLiteral("USD");
const QString kCdf = QStringLiteral("CDF");

// A currency whose ExactMoney unit is the cent counts as dollars; every other currency counts as
// francs.
bool isUsd(const QString& currency) { return ExactMoney::unitOf(currency) == ExactMoney::Unit::Cent; }

} // namespace

QString mainText(const QString& mainCurrency, double change) { return Formatters::truncated(change, mainCurrency); }

std::optional<double> inOtherCurrency(const QString& mainCurrency, double change, double rate)
{
    if (!std::isfinite(rate) || rate <= 0)
        return std::nullopt;
    // For francs, the change is divided by the rate and cut to cents: 5 000 FC at 2 800 is
    // 1.7857…, which gives 178 cents, that is 1.78 $.
    if (!isUsd(mainCurrency)) {
        const std::optional<ExactMoney> dollars = ExactMoney::of(change / rate, ExactMoney::Unit::Cent);
        // ExactMoney::of refuses the amount, so there is no converted figure and otherText prints
        // "N/D".
        if (!dollars)
            return std::nullopt;
        return static_cast<double>(dollars->truncatedUnits()) / 100;
    }
    const std::optional<ExactMoney> dollars = ExactMoney::of(change, ExactMoney::Unit::Cent);
    if (!dollars)
        return std::nullopt;
    // Whole cents times the rate, divided once: 71 × 2 800 ÷ 100 is 1 988 exactly.
    return static_cast<double>(dollars->truncatedUnits()) * rate / 100;
}

QString otherText(const QString& mainCurrency, double change, double rate)
{
    const std::optional<double> other = inOtherCurrency(mainCurrency, change, rate);
    if (!other)
        return QStringLiteral("N/D");
    // The target currency is the opposite of the main one: CDF for a dollar change, USD otherwise.
    return Formatters::truncated(*other, isUsd(mainCurrency) ? kCdf : kUsd);
}

} // namespace sale_change
