#pragma once
// The money of one sale at the till: the inputs (sub-total, VAT, the two currencies, the rate, the
// amount handed over) and every figure and text derived from them. Nothing is rounded while it is
// computed; rounding and truncation happen only when a figure becomes text. The operations keep one
// fixed order, so the figures the panel shows, the sale records and the receipt prints agree to the
// last binary digit.
//
// Currencies are "CDF" (francs, shown "FC") and "USD". The rate is the number of francs for one
// dollar; it is valid when finite and above 0. With an invalid rate no conversion raises anything:
// converted figures are 0 and paymentCurrencyError() says why the sale cannot go on.

#include <QString>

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

    // The text of the received-amount field as an amount: "," or "." as decimal separator; anything
    // that is not a finite number (the empty text included) is 0.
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
    QString paymentCurrencyError() const;   // empty when the sale may go on
    double receivedInMainCurrency() const;
    double change() const;                  // main currency; negative while too little is typed
    double changeInPaymentCurrency() const;
    double changeInOtherCurrency() const;   // truncated to whole cents on the dollar side
    bool isEnough() const { return receivedInMainCurrency() >= finalSaleTotal(); }

    // The change in the main currency: "3,45" for dollars (truncated to cents, comma), "1 499" for
    // francs (truncated to a whole franc, grouped).
    QString changeForReceipt() const;
    // The change in the other currency, written the same way.
    QString changeOtherCurrencyForReceipt() const;
    // The VAT rate as the till shows and prints it: rounded to a whole number ("16").
    QString vatRateText() const;
};
