#include "models/exact_money.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr qint64 kMillion = 1'000'000;
// Binary noise within this distance of a whole unit is no money.
constexpr double kHair = 1e-6;

double unitsPerWhole(ExactMoney::Unit unit) { return unit == ExactMoney::Unit::Cent ? 100.0 : 1.0; }

} // namespace

ExactMoney::Unit ExactMoney::unitOf(const QString& currency)
{
    return currency.trimmed().compare(QLatin1String("USD"), Qt::CaseInsensitive) == 0 ? Unit::Cent : Unit::Franc;
}

std::optional<ExactMoney> ExactMoney::of(double amount, Unit unit)
{
    const double units = amount * unitsPerWhole(unit);
    if (!std::isfinite(units) || std::fabs(units) > kLargestUnits)
        return std::nullopt;
    const double whole = std::round(units);
    // Far from zero a double's own step outgrows the hair: a few of those steps are noise too.
    const double hair = std::max(kHair, std::fabs(units) * 4 * DBL_EPSILON);
    if (std::fabs(units - whole) <= hair)
        return ExactMoney(static_cast<qint64>(whole) * kMillion, unit);
    return ExactMoney(std::llround(units * kMillion), unit);
}

double ExactMoney::amount() const
{
    return static_cast<double>(millionths_) / (static_cast<double>(kMillion) * unitsPerWhole(unit_));
}

qint64 ExactMoney::truncatedUnits() const { return millionths_ / kMillion; }

qint64 ExactMoney::roundedUnits() const
{
    return (millionths_ + (millionths_ < 0 ? -kMillion / 2 : kMillion / 2)) / kMillion;
}

qint64 ExactMoney::unitsUp() const
{
    return millionths_ > 0 ? (millionths_ + kMillion - 1) / kMillion : millionths_ / kMillion;
}
