// Paying at the till: the checks, recording the sale with its lines, the receipt and its retry.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "formatters.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "pos/till_preference_keys.h"
#include "pos/till_receipt.h"
#include "services/caissier_service.h"
#include "services/printer_service.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>
#include <QUuid>

#include <chrono>

namespace {

// Text of the red bar shown by paySequence when the sale cannot be recorded.
const QString kRecordFailed = QStringLiteral("Erreur enregistrement de la vente ❌");

// Random UUID as text without braces; it gives both the sale id and the id offered for a new
// activity, and receiptFor turns its first 8 characters into the ticket number.
QString freshUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace

// True only when the cart has lines, paymentProblem returns empty text, money() reports enough
// received and no pay sequence holds isProcessing_; paySequence makes the same first three checks
// before it records anything.
bool POSHomePageState::canPay() const
{
    return !cart_.isEmpty() && paymentProblem().isEmpty() && money().isEnough() && !isProcessing_;
}

// The change reads "<change> <currency label>"; the equivalent in the other currency is filled
// only when a conversion applies and stays empty otherwise.
POSHomePageState::SaleChange POSHomePageState::changeOf(const TillMoney& figures)
{
    SaleChange change{figures.changeForReceipt() + QLatin1Char(' ') + figures.currencyLabel(), {}};
    if (figures.usesCurrencyConversion())
        change.equivalent = figures.changeOtherCurrencyForReceipt() + QLatin1Char(' ') + figures.otherCurrencyCode();
    return change;
}

// With a table in the cart, the pay button also prints and closes that table, so it carries the
// longer label.
QString POSHomePageState::payButtonLabel() const
{
    return currentTableNumber_ ? QStringLiteral("IMPRIMER ET EFFECTUER LA VENTE") : QStringLiteral("PAYER");
}

// Awaited by paySequence, so a refused payment ends only once the cashier closes this dialog.
QCoro::Task<void> POSHomePageState::showPaymentError(QString message)
{
    const QString title = QStringLiteral("Paiement impossible");
    const QString close = QStringLiteral("OK");
    co_await ui::dialogs().inform(title, message, close);
}

QCoro::Task<void> POSHomePageState::printSale()
{
    // One tap records at most one sale: a tap that arrives while a pay sequence runs does nothing.
    if (isProcessing_ || payInFlight_)
        co_return;
    // Set before the first wait, because paySequence may sit in a refusal dialog before
    // isProcessing_ is set; without it a second tap in that time would start a second sequence.
    payInFlight_ = true;
    // The state can be destroyed during any wait; after a wait, members are touched only while
    // self is still set.
    QPointer<POSHomePageState> self(this);
    try {
        co_await paySequence();
    } catch (const std::exception& error) {
        // Started from the pay button, nobody awaits it: whatever went wrong ends here.
        console::line(QStringLiteral("❌ Paiement : ") + messageOf(error));
        // An exception escaping after paySequence set isProcessing_ would otherwise leave the pay
        // button disabled for good.
        if (self && isProcessing_) {
            isProcessing_ = false;
            emit cartChanged();
        }
    }
    // Cleared whether paySequence returned or threw, so the next tap is accepted.
    if (self)
        payInFlight_ = false;
}

QCoro::Task<void> POSHomePageState::paySequence()
{
    QPointer<POSHomePageState> self(this);
    // The first refusal found wins, in this order: empty cart, paymentProblem's text, not enough
    // received.
    QString refusal;
    if (cart_.isEmpty())
        refusal = QStringLiteral("Panier vide");
    else if (const QString problem = paymentProblem(); !problem.isEmpty())
        refusal = problem;
    else if (!money().isEnough())
        refusal = QStringLiteral("Montant reçu insuffisant ❌");
    if (!refusal.isEmpty()) {
        co_await showPaymentError(refusal);
        co_return;
    }
    // Checked before anything is written, so no sale is recorded on a till that cannot print its
    // receipt.
    if (!PrinterService::isPrinterConfigured()) {
        showBar(QStringLiteral("Imprimante non configurée"), SnackBarRequest().background);
        co_return;
    }
    // From here canPay is false and the panel is told to redraw, until one of the exits below
    // clears it again.
    isProcessing_ = true;
    emit cartChanged();

    QString saleId;
    try {
        // processPayment writes synchronously and throws on any refusal; an empty id is treated as
        // the same failure.
        saleId = processPayment();
        if (saleId.isEmpty())
            throw AppError(QStringLiteral("Erreur création vente"));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR ENREGISTREMENT VENTE: ") + messageOf(error));
        showBar(kRecordFailed, theme::danger);
        isProcessing_ = false;
        emit cartChanged();
        co_return; // the cart stays as it was: the cashier can try again
    }
    console::line(QStringLiteral("UUID RETOURNÉ: ") + saleId);
    try {
        // Runs only once the sale is stored, since from then on the table must not be offered for
        // a second payment.
        removeCurrentTableDraft();
    } catch (const std::exception& error) {
        // The sale is recorded; the table's stored order stays and can be cancelled from the sheet.
        console::line(QStringLiteral("❌ Commande de table non supprimée : ") + messageOf(error));
    }

    // The receipt and the change are taken from this sale's cart and money() before
    // resetPaymentInputs runs.
    std::shared_ptr<TillReceipt> receipt = receiptFor(saleId);
    console::line(QStringLiteral("PHONE ENVOYE: ") + receipt->inputs.phone);
    const SaleChange saleChange = changeOf(money());
    resetPaymentInputs();
    // The cashier still has the change to hand over: it stays in the panel until the next cart action.
    lastSaleChange_ = saleChange;
    emit cartChanged();
    emit cartSheetCloseRequested();

    try {
        // The sale is already stored and the panel reset; a failed print leaves the sale as it is
        // and offers a reprint of this same receipt object.
        co_await TillReceipt::print(receipt);
        if (self)
            showBar(QStringLiteral("Paiement effectué ✔ Monnaie à rendre : ") + saleChange.change, theme::success);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR IMPRESSION: ") + messageOf(error));
        if (self)
            offerReprint(receipt);
    }
    // The lock is released only after printing, so no new sale can start while a receipt is still
    // going out.
    if (self) {
        isProcessing_ = false;
        emit cartChanged();
    }
}

// Checks, writes the sale with its lines, and returns the new sale id; any refusal or database
// failure is thrown as an exception before or during the single write.
QString POSHomePageState::processPayment()
{
    const QString dateVente = localIsoText(platform::clock().now());
    const TillMoney figures = money();
    const double finalTotal = figures.finalSaleTotal();
    // With VAT off the stored amount is 0 whatever money() computes.
    const double vatAmount = tvaEnabled_ ? figures.tvaAmount() : 0;

    // The refusals are checked again here, so this write never happens with a refused payment
    // whoever calls it.
    if (const QString problem = paymentProblem(); !problem.isEmpty())
        throw AppError(problem);
    if (!figures.isEnough())
        throw AppError(QStringLiteral("Montant reçu insuffisant."));

    const QString saleId = freshUuid();
    const std::optional<ActiveCaissier> cashier = CaissierService::getActiveCaissier();
    // May throw in manual mode, before anything is written.
    const std::optional<QString> activityId = openActivityForSale();

    // Stays empty when there is no active cashier or the id is not an integer: "12" gives 12,
    // "abc" gives null.
    std::optional<qint64> caissierId;
    if (cashier) {
        bool ok = false;
        const qint64 parsed = cashier->id.toLongLong(&ok);
        if (ok)
            caissierId = parsed;
    }

    SqlRow vente;
    vente.append("id", saleId);
    vente.append("activity_id", activityId);
    vente.append("user_id", userId_);
    vente.append("caissier_id", caissierId);
    vente.append("caissier_nom", cashier ? SqlValue(cashier->nom) : SqlValue());
    vente.append("total", figures.total);
    vente.append("montant_recu", figures.receivedInMainCurrency());
    vente.append("monnaie", figures.change()); // exact: what the receipt prints, to the cent
    vente.append("devise_principale_vente", mainCurrency_);
    vente.append("devise_paiement", paymentCurrency_);
    vente.append("montant_recu_saisi", receivedAmount_);
    vente.append("montant_recu_principal", figures.receivedInMainCurrency());
    vente.append("monnaie_devise", figures.changeInPaymentCurrency());
    // A rate is stored only when the payment used a conversion; 0.0 otherwise.
    vente.append("taux_change_applique", figures.usesCurrencyConversion() ? usdRate_ : 0.0);
    vente.append("mode_paiement", paymentMode_);
    vente.append("date_vente", dateVente);
    // 0 marks the sale as waiting for the upload; getUnsyncedCount then includes it.
    vente.append("synced", 0);
    vente.append("tva_enabled", tvaEnabled_);
    vente.append("tva_rate", tvaEnabled_ ? tvaRate_ : 0.0);
    vente.append("tva_amount", vatAmount);
    vente.append("total_ttc", finalTotal);

    SqlRows items;
    items.reserve(cart_.lines().size());
    // One item row per cart line, each tied to the sale by vente_id.
    for (const CartItem& line : cart_.lines()) {
        SqlRow item;
        item.append("vente_id", saleId);
        item.append("user_id", userId_);
        item.append("product_id", line.product.id);
        item.append("nom_produit", line.product.nom);
        item.append("prix", line.unitPrice);
        item.append("quantite", line.quantity);
        item.append("subtotal", line.lineTotal());
        items.push_back(std::move(item));
    }
    // The sale and its lines in one transaction: a sale is never left without the lines its upload needs.
    DBHelper::instance().insertVenteWithItems(vente, items);
    // The waiting count has just grown, so updateSyncStatus plans an upload retry and refreshes
    // the header.
    updateSyncStatus();
    return saleId;
}

std::optional<QString> POSHomePageState::openActivityForSale()
{
    // Outside manual mode the sale has no activity and activity_id is stored as null.
    if (activityMode_ != kManualMode)
        return std::nullopt;
    if (!userId_)
        throw AppError(QStringLiteral("Utilisateur non identifié."));
    // Opens the next activity when the previous one was closed: a manual-mode sale always has one.
    const SqlRow activity = DBHelper::instance().ensureOpenActivity(*userId_, freshUuid());
    // The till's current activity follows whatever the database returned, which may be a newly
    // opened one.
    currentActivityId_ = activity[QStringLiteral("id")].text();
    // A missing or empty id is refused before the sale can refer to it.
    if (!currentActivityId_ || currentActivityId_->isEmpty())
        throw AppError(QStringLiteral("Impossible d'identifier l'activité ouverte."));
    return currentActivityId_;
}

std::shared_ptr<TillReceipt> POSHomePageState::receiptFor(const QString& saleId) const
{
    // Company details come from preferences; a missing address, phone or logo becomes empty text,
    // and a missing name becomes a fixed title.
    const PreferencesStore& preferences = platform::preferences();
    const TillMoney figures = money();
    auto receipt = std::make_shared<TillReceipt>();
    ReceiptInputs& inputs = receipt->inputs;
    inputs.companyAddress = preferences.getString(till_keys::kCompanyAddress).value_or(QString());
    inputs.changeText = figures.changeForReceipt();
    inputs.equivText = figures.changeOtherCurrencyForReceipt();
    inputs.equivCurrency = figures.otherCurrencyCode();
    inputs.title = preferences.getString(till_keys::kCompanyName).value_or(QStringLiteral("BRINDOVEL"));
    inputs.itemsText = receiptItemsText();
    inputs.mainCurrency = mainCurrency_;
    inputs.paymentCurrency = paymentCurrency_;
    inputs.phone = preferences.getString(till_keys::kPhone).value_or(QString());
    inputs.receivedText = Formatters::formatNumber(receivedAmount_);
    // A sale id beginning "3f2a9c1e-" gives the ticket number "TKT-3F2A9C1E".
    inputs.ticketNo = QStringLiteral("TKT-") + saleId.left(8).toUpper();
    inputs.subtotalText = Formatters::formatNumber(figures.total);
    inputs.totalText = Formatters::formatNumber(figures.total + figures.tvaAmount());
    inputs.vatAmountText = Formatters::formatNumber(figures.tvaAmount());
    inputs.vatEnabled = tvaEnabled_;
    inputs.vatRate = figures.vatRateText();
    receipt->logoPath = preferences.getString(till_keys::kCompanyLogo).value_or(QString());
    return receipt;
}

QString POSHomePageState::receiptItemsText() const
{
    QString text;
    // One text line per cart line, in cart order.
    for (const CartItem& line : cart_.lines())
        text += TicketBuilder::itemsTextLine(line.product.nom, line.quantity, line.lineTotal());
    return text;
}

void POSHomePageState::offerReprint(std::shared_ptr<TillReceipt> receipt)
{
    QPointer<POSHomePageState> self(this);
    // The bar stays until dismissed, so the cashier can retry the print after fixing the printer.
    SnackBarRequest request;
    request.text = QStringLiteral("Vente enregistrée ✔ mais erreur d'impression ❌");
    request.background = theme::danger;
    request.duration = std::chrono::seconds(12);
    request.untilDismissed = true;
    request.actionLabel = QStringLiteral("Réessayer");
    // The action holds the state only through a QPointer and shares ownership of the receipt, so a
    // tap still works once the rest of the sale has moved on.
    request.action = [self, receipt] { reprint(self, receipt); };
    showBar(request);
}

QCoro::Task<void> POSHomePageState::reprint(QPointer<POSHomePageState> self, std::shared_ptr<TillReceipt> receipt)
{
    // Fire and forget from the bar's button: nothing may escape.
    try {
        // The shared receipt stays alive across this wait even after the bar is gone.
        co_await TillReceipt::print(receipt);
        // The bar is shown through self only while the state still exists.
        if (self)
            self->showBar(QStringLiteral("Ticket imprimé ✔"), theme::success);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR RÉIMPRESSION: ") + messageOf(error));
        if (self)
            self->showBar(QStringLiteral("Impression impossible ❌"), theme::danger);
    }
}
