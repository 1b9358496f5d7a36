#pragma once
// The money of one sale at the till: the inputs (sub-total, VAT, the two currencies, the rate, the
// amount handed over) and every figure and text derived from them. The cart's sums stay binary
// doubles; wherever figures are compared, subtracted, cut or written they go through exact money
// (models/exact_money.h), so 10 − 8.90 gives back 1,10 and 16.15 pays 5.67 + 3.54 + 6.94 exactly.
// The panel, the sale record and the receipt take every figure from here, so they agree.
//
// Currencies are "CDF" (francs, shown "FC") and "USD". The rate is the number of francs for one
// dollar; it is valid when finite and above 0. With an invalid rate no conversion raises anything:
// converted figures are 0 and paymentCurrencyError() says why the sale cannot go on.

#include "models/exact_money.h"

#include <QString>

#include <optional>

struct TillMoney {
    static inline const QString kCdf = QStringLiteral("CDF");
    static inline const QString kUsd = QStringLiteral("USD");

    double total = 0;               // sub-total of the cart, without VAT
    bool tvaEnabled = false;
    double tvaRate = 0;             // percent
    QString mainCurrency = kCdf;
    double usdRate = 0;             // francs for one dollar
    QString paymentCurrency = kCdf;
    double receivedAmount = 0;      // as typed, in the payment currency

    // The text of the received-amount field as an amount: "," or "." as decimal separator; text that
    // is no number (the empty text included) is 0. A number too large for a double reads as infinity,
    // which paymentError() refuses.
    static double parseReceivedAmount(const QString& text);
    static bool isValidRate(double rate);

    bool hasValidRate() const { return isValidRate(usdRate); }
    double tvaAmount() const;
    double totalTTC() const;
    double finalSaleTotal() const;  // what the customer owes
    QString currencyLabel() const;          // "USD" or "FC"
    QString paymentCurrencyLabel() const;   // "USD" or "FC"
    QString otherCurrencyCode() const;      // the code that is not the main one
    bool usesCurrencyConversion() const;
    QString paymentCurrencyError() const;   // the rate's problem; empty when the rate may be used
    // Every reason the money forbids the sale (the rate, an amount that is no money); empty when none.
    QString paymentError() const;
    double receivedInMainCurrency() const;
    // Main currency, exact to the millionth of a cent or franc (what "monnaie" stores); negative
    // while too little is typed.
    double change() const;
    double changeInPaymentCurrency() const;
    double changeInOtherCurrency() const;   // cut to whole cents on the dollar side; 0 without a rate
    // Enough when the amount received, in the main currency, is at least the total owed once both
    // are exact: binary noise is forgiven, a real shortfall (9 999.6 FC for 10 000) is not.
    bool isEnough() const;

    // The change in the main currency: "3,45" for dollars (cut to cents), "1 499" for francs.
    QString changeForReceipt() const;
    // The change in the other currency, written the same way; "N/D" without a valid rate.
    QString changeOtherCurrencyForReceipt() const;
    // What the customer owes in the payment currency, raised to the next cent or franc so that handing
    // it over is enough: "1,52" for 4 230 FC at 2 800. Empty without a valid rate.
    QString amountDueInPaymentCurrency() const;
    // While too little is typed: what is still missing in the payment currency, raised the same way.
    // Empty when enough is typed, or when the figures are no money.
    QString missingInPaymentCurrency() const;
    // The VAT rate as the till shows and prints it: "16", "16,5" (at most two decimals).
    QString vatRateText() const;

private:
    std::optional<ExactMoney> exactOwed() const;
    std::optional<ExactMoney> exactReceived() const;
    // An amount in the main currency as the payment currency counts it; nothing without a valid rate.
    std::optional<ExactMoney> inPaymentCurrency(double mainAmount) const;
};
