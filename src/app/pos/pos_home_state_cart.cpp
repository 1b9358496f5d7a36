// The cart, the money figures and the payment inputs of the till.

#include "pos/pos_home_state.h"

#include "models/text_numbers.h"
#include "platform/platform.h"
#include "pos/till_preference_keys.h"
#include "pos/till_screens.h"
#include "ui/theme.h"

#include <QPointer>

#include <cmath>

// Every cart edit here follows the same order: forgetLastSale first, then the change, then
// cartChanged so the views redraw.
void POSHomePageState::addToCart(const ProductModel& product)
{
    forgetLastSale();
    cart_.add(product);
    emit cartChanged();
}

void POSHomePageState::increaseQuantity(int line)
{
    forgetLastSale();
    cart_.increase(line);
    emit cartChanged();
}

void POSHomePageState::decreaseQuantity(int line)
{
    forgetLastSale();
    cart_.decrease(line);
    emit cartChanged();
}

void POSHomePageState::removeLine(int line)
{
    forgetLastSale();
    cart_.remove(line);
    emit cartChanged();
}

void POSHomePageState::setUnitPrice(int line, double unitPrice)
{
    forgetLastSale();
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
    // The dialog is awaited, so the state may be destroyed meanwhile; the guard lets the code stop
    // instead of touching a dead object.
    QPointer<POSHomePageState> self(this);
    const qint64 productId = cart_.lines()[line].product.id;
    // The dialog starts with the price rounded to whole units, so a price of 1250.4 is shown as
    // "1250".
    const QString initial = QString::number(cart_.lines()[line].unitPrice, 'f', 0);
    const std::optional<QString> typed = co_await screens_.askUnitPrice(initial);
    if (!self || !typed)
        co_return;
    const std::optional<double> price = parseUnitPrice(*typed);
    // The cart may have changed while the dialog was open: the price goes to the same product's line.
    if (!price || line >= cart_.lineCount() || cart_.lines()[line].product.id != productId)
        co_return;
    if (*price < 0) {
        // A negative price would hand money out of the drawer.
        showBar(QStringLiteral("Prix refusé : un prix ne peut pas être négatif."), theme::danger);
        co_return;
    }
    setUnitPrice(line, *price);
}

// Builds a fresh snapshot from the current fields on each call; the total comes from the cart.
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
    forgetLastSale();
    receivedText_ = text;
    receivedAmount_ = TillMoney::parseReceivedAmount(text);
    emit cartChanged();
}

// Any value other than the two known currencies is ignored, as is a repeat of the current one.
// Otherwise the received amount is parsed again from the stored text.
void POSHomePageState::setPaymentCurrency(const QString& currency)
{
    if (currency == paymentCurrency_ || (currency != TillMoney::kCdf && currency != TillMoney::kUsd))
        return;
    forgetLastSale();
    paymentCurrency_ = currency;
    receivedAmount_ = TillMoney::parseReceivedAmount(receivedText_);
    emit cartChanged();
}

// Unlike the other payment inputs, a change of mode does not call forgetLastSale.
void POSHomePageState::setPaymentMode(const QString& mode)
{
    if (mode != kCash && mode != kElectronic)
        return;
    paymentMode_ = mode;
    emit cartChanged();
}

// Goes back to the main currency only while nothing has been received. An amount already typed
// keeps the currency it was entered in.
void POSHomePageState::openCart()
{
    if (receivedAmount_ == 0 && paymentCurrency_ != mainCurrency_) {
        paymentCurrency_ = mainCurrency_;
        emit cartChanged();
    }
}

// Clears state without emitting cartChanged itself.
void POSHomePageState::resetPaymentInputs()
{
    cart_.clear();
    receivedText_.clear();
    receivedAmount_ = 0;
    paymentMode_ = kCash;
    // The next customer pays in the main currency unless the cashier chooses otherwise: a note typed
    // for a sale in francs must not count as dollars.
    paymentCurrency_ = mainCurrency_;
    clearTableContext();
}

void POSHomePageState::reloadVatSettings()
{
    // If a preference is missing, VAT is off and the rate is 0.
    const PreferencesStore& preferences = platform::preferences();
    tvaEnabled_ = preferences.getBool(till_keys::kTvaEnabled).value_or(false);
    tvaRate_ = preferences.getDouble(till_keys::kTvaRate).value_or(0);
    emit cartChanged();
}

QString POSHomePageState::cartProblem() const
{
    for (const CartItem& line : cart_.lines()) {
        // Written as "not >= 0" so that a NaN price is refused too, which "< 0" would let through.
        if (!(line.unitPrice >= 0))
            return QStringLiteral("Prix négatif pour « %1 » : corrigez le prix avant de payer.").arg(line.product.nom);
    }
    return {};
}

// A cart problem takes priority over the money checks. An empty result means the sale can be paid.
QString POSHomePageState::paymentProblem() const
{
    const QString problem = cartProblem();
    return problem.isEmpty() ? money().paymentError() : problem;
}

void POSHomePageState::clearTableContext()
{
    // Drops the table number, the table's server and its opening time together.
    currentTableNumber_.reset();
    currentTableServer_.reset();
    currentTableOpenedAt_.reset();
}
