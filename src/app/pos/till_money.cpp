/*
 * Derives the sale's figures from TillMoney's plain fields. VAT and the owed total come from the
 * sub-total, and the received amount is converted into the main currency through usdRate. Change
 * and sufficiency then compare or subtract the two as ExactMoney, with a double fallback.
 * Conversion multiplies by the rate from dollars to francs and divides the other way; without a
 * valid rate, converted values become 0 or nothing. Receipt texts are delegated to sale_change and
 * Formatters.
 */
#include "pos/till_money.h"

#include "formatters.h"
#include "models/sale_change.h"

#include <cmath>

namespace {

const QString kInvalidRateMessage = QStringLiteral("Taux de change invalide. Vérifiez les paramètres de devise.");
const QString kReceivedNotANumber = QStringLiteral("Montant reçu invalide ❌");
const QString kReceivedTooLarge = QStringLiteral("Montant reçu trop élevé ❌");
const QString kTotalTooLarge = QStringLiteral("Total trop élevé ❌");

} // namespace

double TillMoney::parseReceivedAmount(const QString& text)
{
    bool ok = false;
    // Every comma becomes a dot before parsing, so "12,5" and "12.5" both give 12.5; text with two
    // separators, such as "1,000,5", fails to parse.
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (ok)
        return value;
    // A run of digits too long for a double is a number all the same: it must not read as nothing.
    return std::isinf(value) ? value : 0;
}

bool TillMoney::isValidRate(double rate) { return std::isfinite(rate) && rate > 0; }

// tvaRate is a percent: 16 on a sub-total of 10 000 gives 1 600.
double TillMoney::tvaAmount() const { return tvaEnabled ? total * (tvaRate / 100) : 0; }

double TillMoney::totalTTC() const { return total + tvaAmount(); }

// Gives the same figure as totalTTC(), because tvaAmount() is already 0 when VAT is off.
double TillMoney::finalSaleTotal() const { return tvaEnabled ? total + tvaAmount() : total; }

QString TillMoney::currencyLabel() const { return mainCurrency == kUsd ? kUsd : QStringLiteral("FC"); }

QString TillMoney::paymentCurrencyLabel() const { return paymentCurrency == kUsd ? kUsd : QStringLiteral("FC"); }

// Any main currency other than "CDF" gives "CDF" as the other code.
QString TillMoney::otherCurrencyCode() const { return mainCurrency == kCdf ? kUsd : kCdf; }

bool TillMoney::usesCurrencyConversion() const { return paymentCurrency != mainCurrency; }

QString TillMoney::paymentCurrencyError() const
{
    return usesCurrencyConversion() && !hasValidRate() ? kInvalidRateMessage : QString();
}

QString TillMoney::paymentError() const
{
    // The checks run in this order, so only the first failure is reported: rate, then a non-finite
    // received amount, then a received amount and finally a total that ExactMoney cannot hold.
    if (const QString rateError = paymentCurrencyError(); !rateError.isEmpty())
        return rateError;
    if (!std::isfinite(receivedAmount))
        return kReceivedNotANumber;
    if (!exactReceived())
        return kReceivedTooLarge;
    if (!exactOwed())
        return kTotalTooLarge;
    return {};
}

double TillMoney::receivedInMainCurrency() const
{
    if (paymentCurrency == mainCurrency)
        return receivedAmount;
    if (!hasValidRate())
        return 0;
    // 10 USD received at a rate of 2 800 gives 28 000 in a CDF main currency.
    if (mainCurrency == kCdf && paymentCurrency == kUsd)
        return receivedAmount * usdRate;
    if (mainCurrency == kUsd && paymentCurrency == kCdf)
        return receivedAmount / usdRate;
    // A currency pair outside these two passes through unconverted.
    return receivedAmount;
}

std::optional<ExactMoney> TillMoney::exactOwed() const { return ExactMoney::of(finalSaleTotal(), mainCurrency); }

std::optional<ExactMoney> TillMoney::exactReceived() const
{
    return ExactMoney::of(receivedInMainCurrency(), mainCurrency);
}

double TillMoney::change() const
{
    const std::optional<ExactMoney> received = exactReceived();
    const std::optional<ExactMoney> owed = exactOwed();
    // When both amounts are exact, the difference is taken in ExactMoney so binary noise stays out
    // of the change; otherwise it falls back to plain doubles.
    if (received && owed)
        return (*received - *owed).amount();
    return receivedInMainCurrency() - finalSaleTotal();
}

bool TillMoney::isEnough() const
{
    const std::optional<ExactMoney> received = exactReceived();
    const std::optional<ExactMoney> owed = exactOwed();
    // If either amount cannot be made exact, the payment is not enough.
    return received && owed && *received >= *owed;
}

double TillMoney::changeInPaymentCurrency() const
{
    if (paymentCurrency == mainCurrency)
        return change();
    if (!hasValidRate())
        return 0;
    // This is the inverse of receivedInMainCurrency(): 2 800 FC of change at 2 800 gives 1 dollar.
    if (mainCurrency == kCdf && paymentCurrency == kUsd)
        return change() / usdRate;
    if (mainCurrency == kUsd && paymentCurrency == kCdf)
        return change() * usdRate;
    return change();
}

double TillMoney::changeInOtherCurrency() const
{
    return sale_change::inOtherCurrency(mainCurrency, change(), usdRate).value_or(0);
}

QString TillMoney::changeForReceipt() const { return sale_change::mainText(mainCurrency, change()); }

QString TillMoney::changeOtherCurrencyForReceipt() const
{
    return sale_change::otherText(mainCurrency, change(), usdRate);
}

std::optional<ExactMoney> TillMoney::inPaymentCurrency(double mainAmount) const
{
    if (paymentCurrency == mainCurrency)
        return ExactMoney::of(mainAmount, paymentCurrency);
    if (!hasValidRate())
        return std::nullopt;
    // A CDF main currency divides by the rate to reach dollars; any other main currency
    // multiplies.
    return ExactMoney::of(mainCurrency == kCdf ? mainAmount / usdRate : mainAmount * usdRate, paymentCurrency);
}

QString TillMoney::amountDueInPaymentCurrency() const
{
    const std::optional<ExactMoney> owed = exactOwed();
    const std::optional<ExactMoney> due = owed ? inPaymentCurrency(owed->amount()) : std::nullopt;
    return due ? Formatters::units(due->unitsUp(), due->unit()) : QString();
}

QString TillMoney::missingInPaymentCurrency() const
{
    const std::optional<ExactMoney> received = exactReceived();
    const std::optional<ExactMoney> owed = exactOwed();
    if (!received || !owed || *received >= *owed)
        return {};
    const std::optional<ExactMoney> missing = inPaymentCurrency((*owed - *received).amount());
    // At least one unit is shown, so a shortfall that converts to less than a cent or franc still
    // reads as missing rather than 0.
    return missing ? Formatters::units(std::max<qint64>(missing->unitsUp(), 1), missing->unit()) : QString();
}

QString TillMoney::vatRateText() const { return Formatters::percent(tvaRate); }
