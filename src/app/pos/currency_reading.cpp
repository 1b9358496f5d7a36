/*
 * Turns a merchant currency row into a CurrencyReading whose fields are set only for usable
 * values. fromRow takes currency_code as text, turning a number into its text, and keeps it
 * upper-cased only when it equals one of TillMoney's two codes. It reads usd_exchange_rate through
 * rateOf, which accepts a number or parses text, and keeps the rate only if TillMoney::isValidRate
 * accepts it.
 */
#include "pos/currency_reading.h"

#include "models/text_numbers.h"
#include "pos/till_money.h"

namespace {

// A number as it is; anything else read as text.
std::optional<double> rateOf(const SqlValue& value)
{
    if (value.isNull())
        return std::nullopt;
    if (const std::optional<double> number = value.number())
        return number;
    if (const std::optional<QString> text = value.text())
        return parseRealText(*text);
    return std::nullopt;
}

} // namespace

CurrencyReading CurrencyReading::fromRow(const SqlRow& row)
{
    CurrencyReading reading;
    const SqlValue& codeValue = row[QStringLiteral("currency_code")];
    std::optional<QString> code = codeValue.text();
    if (!code && !codeValue.isNull())
        code = codeValue.number() ? QString::number(*codeValue.number()) : QString();
    if (code) {
        const QString upper = code->toUpper();
        if (upper == TillMoney::kCdf || upper == TillMoney::kUsd)
            reading.code = upper;
    }
    const std::optional<double> rate = rateOf(row[QStringLiteral("usd_exchange_rate")]);
    if (rate && TillMoney::isValidRate(*rate))
        reading.rate = rate;
    return reading;
}
