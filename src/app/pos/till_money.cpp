#include "pos/till_money.h"

#include "formatters.h"

#include <cmath>

namespace {

const QString kInvalidRateMessage = QStringLiteral("Taux de change invalide. Vérifiez les paramètres de devise.");

double truncatedToCents(double amount) { return std::trunc(amount * 100) / 100; }

// Two decimals with a comma: the way the till writes dollar change.
QString centsText(double amount)
{
    return QString::number(truncatedToCents(amount), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString wholeFrancsText(double amount) { return Formatters::formatNumber(std::trunc(amount)); }

} // namespace

double TillMoney::parseReceivedAmount(const QString& text)
{
    bool ok = false;
    const double value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool TillMoney::isValidRate(double rate) { return std::isfinite(rate) && rate > 0; }

double TillMoney::tvaAmount() const { return tvaEnabled ? total * (tvaRate / 100) : 0; }

double TillMoney::totalTTC() const { return total + tvaAmount(); }

double TillMoney::finalSaleTotal() const { return tvaEnabled ? total + tvaAmount() : total; }

QString TillMoney::currencyLabel() const { return mainCurrency == kUsd ? kUsd : QStringLiteral("FC"); }

QString TillMoney::paymentCurrencyLabel() const { return paymentCurrency == kUsd ? kUsd : QStringLiteral("FC"); }

QString TillMoney::otherCurrencyCode() const { return mainCurrency == kCdf ? kUsd : kCdf; }

bool TillMoney::usesCurrencyConversion() const { return paymentCurrency != mainCurrency; }

QString TillMoney::paymentCurrencyError() const
{
    return usesCurrencyConversion() && !hasValidRate() ? kInvalidRateMessage : QString();
}

double TillMoney::receivedInMainCurrency() const
{
    if (paymentCurrency == mainCurrency)
        return receivedAmount;
    if (!hasValidRate())
        return 0;
    if (mainCurrency == kCdf && paymentCurrency == kUsd)
        return receivedAmount * usdRate;
    if (mainCurrency == kUsd && paymentCurrency == kCdf)
        return receivedAmount / usdRate;
    return receivedAmount;
}

double TillMoney::change() const { return receivedInMainCurrency() - finalSaleTotal(); }

double TillMoney::changeInPaymentCurrency() const
{
    if (paymentCurrency == mainCurrency)
        return receivedInMainCurrency() - finalSaleTotal();
    if (!hasValidRate())
        return 0;
    if (mainCurrency == kCdf && paymentCurrency == kUsd)
        return (receivedInMainCurrency() - finalSaleTotal()) / usdRate;
    if (mainCurrency == kUsd && paymentCurrency == kCdf)
        return (receivedInMainCurrency() - finalSaleTotal()) * usdRate;
    return change();
}

double TillMoney::changeInOtherCurrency() const
{
    if (!hasValidRate())
        return 0;
    if (mainCurrency == kCdf)
        return std::trunc(change() / usdRate * 100) / 100;
    return truncatedToCents(change()) * usdRate;
}

QString TillMoney::changeForReceipt() const
{
    return mainCurrency == kUsd ? centsText(change()) : wholeFrancsText(change());
}

QString TillMoney::changeOtherCurrencyForReceipt() const
{
    return otherCurrencyCode() == kUsd ? centsText(changeInOtherCurrency()) : wholeFrancsText(changeInOtherCurrency());
}

QString TillMoney::vatRateText() const { return QString::number(tvaRate, 'f', 0); }
