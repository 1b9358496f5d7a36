// The cart, the money figures and the payment inputs of the till.

#include "pos/pos_home_state.h"

#include "models/text_numbers.h"
#include "pos/till_screens.h"

#include <QPointer>

#include <cmath>

void POSHomePageState::addToCart(const ProductModel& product)
{
    cart_.add(product);
    emit cartChanged();
}

void POSHomePageState::increaseQuantity(int line)
{
    cart_.increase(line);
    emit cartChanged();
}

void POSHomePageState::decreaseQuantity(int line)
{
    cart_.decrease(line);
    emit cartChanged();
}

void POSHomePageState::removeLine(int line)
{
    cart_.remove(line);
    emit cartChanged();
}

void POSHomePageState::setUnitPrice(int line, double unitPrice)
{
    cart_.setUnitPrice(line, unitPrice);
    emit cartChanged();
}

std::optional<double> POSHomePageState::parseUnitPrice(const QString& text)
{
    // The price field takes a point as decimal separator; surrounding spaces do not matter.
    return parseRealText(text);
}

QCoro::Task<void> POSHomePageState::editPriceDialog(int line)
{
    if (line < 0 || line >= cart_.lineCount())
        co_return;
    QPointer<POSHomePageState> self(this);
    const qint64 productId = cart_.lines()[line].product.id;
    const QString initial = QString::number(cart_.lines()[line].unitPrice, 'f', 0);
    const std::optional<QString> typed = co_await screens_.askUnitPrice(initial);
    if (!self || !typed)
        co_return;
    const std::optional<double> price = parseUnitPrice(*typed);
    // The cart may have changed while the dialog was open: the price goes to the same product's line.
    if (!price || line >= cart_.lineCount() || cart_.lines()[line].product.id != productId)
        co_return;
    setUnitPrice(line, *price);
}

TillMoney POSHomePageState::money() const
{
    TillMoney money;
    money.total = cart_.total();
    money.tvaEnabled = tvaEnabled_;
    money.tvaRate = tvaRate_;
    money.mainCurrency = mainCurrency_;
    money.usdRate = usdRate_;
    money.paymentCurrency = paymentCurrency_;
    money.receivedAmount = receivedAmount_;
    return money;
}

void POSHomePageState::setReceivedText(const QString& text)
{
    receivedText_ = text;
    receivedAmount_ = TillMoney::parseReceivedAmount(text);
    emit cartChanged();
}

void POSHomePageState::setPaymentCurrency(const QString& currency)
{
    if (currency == paymentCurrency_ || (currency != TillMoney::kCdf && currency != TillMoney::kUsd))
        return;
    paymentCurrency_ = currency;
    receivedAmount_ = TillMoney::parseReceivedAmount(receivedText_);
    emit cartChanged();
}

void POSHomePageState::setPaymentMode(const QString& mode)
{
    if (mode != kCash && mode != kElectronic)
        return;
    paymentMode_ = mode;
    emit cartChanged();
}

void POSHomePageState::openCart()
{
    if (receivedAmount_ == 0 && paymentCurrency_ != mainCurrency_) {
        paymentCurrency_ = mainCurrency_;
        emit cartChanged();
    }
}

void POSHomePageState::resetPaymentInputs()
{
    cart_.clear();
    receivedText_.clear();
    receivedAmount_ = 0;
    paymentMode_ = kCash;
    clearTableContext();
}

void POSHomePageState::clearTableContext()
{
    currentTableNumber_.reset();
    currentTableServer_.reset();
    currentTableOpenedAt_.reset();
}
