#pragma once
// Money as the till compares, subtracts, cuts and writes it. Amounts travel as binary doubles (the
// cart, the store's REAL columns, the back office's JSON numbers), where 10 − 8.90 is
// 1.0999999999999996: cut to cents as it stands, that is a cent lost. So wherever amounts are compared,
// subtracted, cut or written, they become ExactMoney: a whole number of millionths of the currency's
// smallest unit, the cent for "USD" and the franc for "CDF". A double within a hair (a millionth) of a
// whole unit counts as that unit; a real fraction stays, so 3.456 dollars is 345.6 cents and is still
// cut to 3,45.
//
// Amounts beyond a thousand billion units are not money a till takes: of() gives nothing for them, as
// for an amount that is infinite or not a number.

#include <QString>

#include <compare>
#include <optional>

class ExactMoney {
public:
    enum class Unit { Franc, Cent };

    static constexpr double kLargestUnits = 1e12;

    // "USD" in any case counts in cents; anything else in francs.
    static Unit unitOf(const QString& currency);
    static std::optional<ExactMoney> of(double amount, Unit unit);
    static std::optional<ExactMoney> of(double amount, const QString& currency) { return of(amount, unitOf(currency)); }
    static ExactMoney zero(Unit unit) { return ExactMoney(0, unit); }

    Unit unit() const { return unit_; }
    // The nearest double, as the store and the back office keep it: 110 cents is 1.1.
    double amount() const;
    // Whole units cut toward zero (the change), rounded half away from zero (figures on screen), or
    // raised to the next whole unit (what is still to be paid).
    qint64 truncatedUnits() const;
    qint64 roundedUnits() const;
    qint64 unitsUp() const;
    bool isNegative() const { return millionths_ < 0; }

    // Both in the same unit, each within the largest amount: the result cannot overflow.
    ExactMoney operator-(const ExactMoney& other) const { return ExactMoney(millionths_ - other.millionths_, unit_); }
    friend std::strong_ordering operator<=>(const ExactMoney& a, const ExactMoney& b) { return a.millionths_ <=> b.millionths_; }
    friend bool operator==(const ExactMoney& a, const ExactMoney& b) { return a.millionths_ == b.millionths_; }

private:
    ExactMoney(qint64 millionths, Unit unit) : millionths_(millionths), unit_(unit) {}

    qint64 millionths_;
    Unit unit_;
};
