// Table orders at the till: the tables mode, the tables sheet, starting, choosing, loading, saving and
// leaving a table, keeping its stored copy current, and its order ticket.

#include "pos/pos_home_state.h"

#include "formatters.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "pos/till_preference_keys.h"
#include "pos/till_receipt.h"
#include "pos/till_screens.h"
#include "services/printer_service.h"
#include "services/table_draft_service.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

// Title shared by the dialogs that refuse an action while a table is in the cart.
const QString kTableInProgress = QStringLiteral("Table en cours");

// A server name joins the chips of the next tables; not being able to store it changes nothing else.
void rememberServer(qint64 userId, const QString& name)
{
    // An empty name is never stored.
    if (name.isEmpty())
        return;
    try {
        TableDraftService::addServer(userId, name);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Nom de serveur non enregistré : ") + messageOf(error));
    }
}

} // namespace

// Local time of day, for example "14:05".
QString POSHomePageState::hhmm(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("HH:mm")); }

void POSHomePageState::refreshOpenTablesCount()
{
    // Needs a user because openTables reads that user's drafts.
    if (!userId_)
        return;
    // Paid tables still stored get another removal attempt before counting; those that stay are
    // left out by openTables anyway.
    removePaidTables();
    const int count = static_cast<int>(openTables().size());
    // The cart panel is told only when the count really changes.
    if (count != openTablesCount_) {
        openTablesCount_ = count;
        emit cartChanged();
    }
}

std::vector<TableDraft> POSHomePageState::openTables() const
{
    // Precondition: userId_ is set, since it is dereferenced without a check.
    std::vector<TableDraft> drafts = TableDraftService::getAll(*userId_);
    // A paid table whose stored order could not be removed is never offered again.
    std::erase_if(drafts, [this](const TableDraft& draft) { return paidTables_.contains(draft.number); });
    return drafts;
}

bool POSHomePageState::removePaidTables()
{
    // Without a user nothing can be removed: the answer is true only when nothing is pending.
    if (!userId_)
        return paidTables_.empty();
    // Each number leaves the set only after its stored order is gone; the first failure stops the
    // loop and keeps it and the rest. With {3, 5}, removing 3 works and removing 5 fails: the set
    // is {5} and the result false.
    while (!paidTables_.empty()) {
        const qint64 number = *paidTables_.begin();
        try {
            TableDraftService::remove(*userId_, number);
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ Commande de la table %1 payée mais non supprimée : %2").arg(number).arg(messageOf(error)));
            return false;
        }
        paidTables_.erase(paidTables_.begin());
    }
    return true;
}

QCoro::Task<void> POSHomePageState::warnPaidTableKept(QString label)
{
    QPointer<POSHomePageState> self(this);
    // Started after a sale, nobody awaits it: whatever goes wrong ends here.
    try {
        bool again = true;
        // Asks again while the cashier taps retry and some paid table is still stored; "Plus
        // tard", a destroyed state or an empty set ends it.
        while (again && self && !paidTables_.empty()) {
            ConfirmRequest request;
            request.title = QStringLiteral("Table non fermée");
            request.message = QStringLiteral("La vente est enregistrée, mais la commande de %1 n'a pas pu être supprimée. "
                                             "La table n'est plus proposée : ne l'encaissez pas une seconde fois. La "
                                             "caisse réessaiera.")
                                  .arg(label);
            request.confirmLabel = QStringLiteral("Réessayer");
            request.cancelLabel = QStringLiteral("Plus tard");
            request.owner = screens_.tillScreen();
            again = co_await ui::dialogs().confirm(std::move(request));
            // A retry needs the same account still signed in, since removal works on userId_.
            if (self && again && stillSignedIn() && removePaidTables()) {
                refreshOpenTablesCount();
                showBar(QStringLiteral("%1 fermée ✔").arg(label), theme::success);
            }
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Table non fermée : ") + messageOf(error));
    }
}

QCoro::Task<void> POSHomePageState::setTablesMode(bool enabled)
{
    if (!userId_)
        co_return;
    QPointer<POSHomePageState> self(this);
    // Disabling is refused while any unpaid table is stored or a table is in the cart.
    if (!enabled) {
        removePaidTables();
        // Counted after the paid tables' removal, so a paid table alone never blocks disabling.
        const size_t stored = openTables().size();
        if (stored > 0 || currentTableNumber_) {
            // Built before the co_await: GCC frees a conditional's temporary argument twice in a coroutine.
            QString reason = QStringLiteral("Une table est en cours dans le panier. Enregistrez-la ou quittez-la d'abord.");
            if (stored > 0)
                reason = QStringLiteral("Il reste %1 table(s) ouverte(s). Terminez-les ou annulez-les d'abord.").arg(stored);
            co_await showInfoDialog(QStringLiteral("Désactivation impossible"), reason);
            co_return;
        }
    }
    bool accepted = false;
    if (enabled) {
        accepted = co_await confirm(QStringLiteral("Activer le mode tables ?"),
                                    QStringLiteral("Les boutons Tables, Enregistrer et Imprimer la commande apparaîtront "
                                                   "dans le panier (bar, lounge, restaurant)."),
                                    QStringLiteral("Activer"));
    } else {
        accepted = co_await confirm(QStringLiteral("Désactiver le mode tables ?"),
                                    QStringLiteral("La caisse reviendra en vente directe uniquement."),
                                    QStringLiteral("Désactiver"));
    }
    // All three are checked again after the dialog, since the session or the state may have
    // changed while it was open.
    if (!self || !accepted || !stillSignedIn())
        co_return;
    try {
        // The setting is stored per user: the key is the prefix followed by the user id.
        platform::preferences().setBool(till_keys::kTablesModePrefix + QString::number(*userId_), enabled);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Mode tables non enregistré : ") + messageOf(error));
        showBar(QStringLiteral("Impossible d'enregistrer le mode tables ❌"), theme::danger);
        co_return;
    }
    // Memory follows only once the preference is written, so both always agree.
    tablesModeEnabled_ = enabled;
    emit cartChanged();
    emit headerChanged();
}

QCoro::Task<void> POSHomePageState::openTablesPicker()
{
    if (!userId_)
        co_return;
    QPointer<POSHomePageState> self(this);
    removePaidTables();
    const std::vector<TableDraft> drafts = openTables();
    std::vector<TablesSheetRow> rows;
    const QString currency = money().currencyLabel();
    for (const TableDraft& draft : drafts)
        rows.push_back({draft, Formatters::formatNumber(draft.total()) + QLatin1Char(' ') + currency});
    // The sheet may call this callback after the state is gone, so it receives a QPointer.
    TillScreens::CancelTable cancel = [self](TableDraft draft) { return cancelTableFromSheet(self, std::move(draft)); };
    const TablePick pick = co_await screens_.pickTable(std::move(rows), std::move(cancel));
    if (!self)
        co_return;
    if (pick.kind == TablePick::Kind::NewTable) {
        co_await startNewTable();
    } else if (pick.kind == TablePick::Kind::Existing) {
        // The pick is matched against the drafts read before the sheet opened; a number not among
        // them does nothing.
        for (const TableDraft& draft : drafts) {
            if (draft.number == pick.number) {
                co_await selectExistingTable(draft);
                break;
            }
        }
    }
}

QCoro::Task<bool> POSHomePageState::cancelTableFromSheet(QPointer<POSHomePageState> self, TableDraft draft)
{
    // Returns true only when the table's stored order was removed.
    if (!self || !self->userId_)
        co_return false;
    const QString label = draft.label();
    // The table in the cart cannot be cancelled, since its cart content would outlive the removal.
    if (self->currentTableNumber_ && *self->currentTableNumber_ == draft.number) {
        co_await self->showInfoDialog(kTableInProgress, QStringLiteral("Quittez d'abord %1 avant de l'annuler.").arg(label));
        co_return false;
    }
    const bool accepted = co_await self->confirm(QStringLiteral("Annuler %1 ?").arg(label),
                                                 QStringLiteral("Cette commande sera supprimée."), QStringLiteral("Supprimer"));
    // Checked again after the dialog, since the state or the session may have changed.
    if (!accepted || !self || !self->stillSignedIn())
        co_return false;
    try {
        TableDraftService::remove(*self->userId_, draft.number);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Table non annulée : ") + messageOf(error));
        self->showBar(QStringLiteral("Impossible d'annuler la table ❌"), theme::danger);
        co_return false;
    }
    // The open-tables count follows the removal.
    self->refreshOpenTablesCount();
    co_return true;
}

QCoro::Task<std::optional<QString>> POSHomePageState::askServerName()
{
    // Without a user no previous servers are offered.
    const QStringList servers = userId_ ? TableDraftService::getServers(*userId_) : QStringList();
    std::optional<QString> name = co_await screens_.askServerName(servers);
    // No value means the question was cancelled; an empty value after trimming means a table
    // without a server.
    if (name)
        *name = name->trimmed();
    co_return name;
}

QCoro::Task<void> POSHomePageState::startNewTable()
{
    if (!userId_)
        co_return;
    // Only one table can be in the cart at a time.
    if (currentTableNumber_) {
        co_await showInfoDialog(kTableInProgress, QStringLiteral("Enregistrez ou quittez d'abord %1.").arg(currentTableLabel()));
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    const std::optional<QString> name = co_await askServerName();
    // Checked again after the question: another table may have entered the cart while it was open.
    if (!self || !name || !stillSignedIn() || currentTableNumber_)
        co_return;
    // The number is taken only after the name is answered.
    const qint64 number = TableDraftService::nextFreeNumber(*userId_);
    rememberServer(*userId_, *name);
    // The cart stays as it is and becomes the table's content; nothing is stored until it is saved.
    currentTableNumber_ = static_cast<int>(number);
    // An empty name is kept as no server.
    currentTableServer_ = name->isEmpty() ? std::nullopt : name;
    currentTableOpenedAt_ = platform::clock().now();
    emit cartChanged();
}

QCoro::Task<void> POSHomePageState::selectExistingTable(TableDraft draft)
{
    // Choosing the table already in the cart changes nothing.
    if (currentTableNumber_ && *currentTableNumber_ == draft.number)
        co_return;
    if (currentTableNumber_) {
        co_await showInfoDialog(kTableInProgress, QStringLiteral("Enregistrez ou quittez d'abord %1.").arg(currentTableLabel()));
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    bool merge = false;
    // A non-empty cart is merged into the table only once the cashier accepts; otherwise nothing
    // changes.
    if (!cart_.isEmpty()) {
        const QString label = draft.label();
        const bool accepted = co_await confirm(label, QStringLiteral("Ajouter les articles du panier à %1 ?").arg(label),
                                               QStringLiteral("Ajouter"));
        // A table may have entered the cart while the question was open.
        if (!self || !accepted || currentTableNumber_)
            co_return;
        merge = true;
    }
    co_await loadDraftIntoCart(std::move(draft), merge);
}

QCoro::Task<void> POSHomePageState::loadDraftIntoCart(TableDraft draft, bool merge)
{
    // A product beyond the rows read so far is no missing product: without the whole catalogue, lines
    // would be dropped as gone and lost at the next save.
    if (!ensureWholeCatalogue()) {
        co_await showInfoDialog(QStringLiteral("Table non chargée"),
                                QStringLiteral("Le catalogue n'a pas pu être lu en entier : %1 n'a pas été chargée, pour "
                                               "qu'aucune de ses lignes ne soit perdue. Réessayez.")
                                    .arg(draft.label()));
        co_return;
    }
    std::vector<CartItem> lines;
    QStringList missing;
    const std::vector<ProductModel>& products = allProducts();
    for (const DraftLine& line : draft.lines) {
        const auto product = std::find_if(products.begin(), products.end(),
                                          [&](const ProductModel& p) { return p.id == line.productId; });
        // Lines whose product no longer exists are listed for the cashier and left out of the
        // cart.
        if (product == products.end()) {
            missing.append(line.name);
            continue;
        }
        // A quantity below 1 or beyond int's range is logged and skipped rather than cast.
        if (line.quantity < 1 || line.quantity > std::numeric_limits<int>::max()) {
            console::line(QStringLiteral("❌ Ligne de %1 ignorée : quantité %2").arg(draft.label()).arg(line.quantity));
            continue;
        }
        lines.push_back({*product, static_cast<int>(line.quantity), line.unitPrice});
    }
    if (merge) {
        // The table's unit price stays; a product the table does not hold joins at the end.
        for (const CartItem& inCart : cart_.lines()) {
            const auto same = std::find_if(lines.begin(), lines.end(),
                                           [&](const CartItem& l) { return l.product.id == inCart.product.id; });
            // The cart's quantity joins the table's line: a table line of 2 at 1500 plus 3 of the
            // same product in the cart at 1600 gives one line of 5 at 1500.
            if (same != lines.end())
                same->quantity += inCart.quantity;
            else
                lines.push_back(inCart);
        }
    }
    // The cart now holds the table, so the previous sale's change is no longer shown.
    cart_.replace(std::move(lines));
    forgetLastSale();
    currentTableNumber_ = static_cast<int>(draft.number);
    currentTableServer_ = draft.serverName;
    currentTableOpenedAt_ = draft.createdAt;
    emit cartChanged();

    // Shown after the cart already holds the lines that could be loaded.
    if (!missing.isEmpty()) {
        co_await showInfoDialog(QStringLiteral("Produit(s) introuvable(s)"),
                                QStringLiteral("Ces produits n'existent plus et n'ont pas été rechargés :\n") + missing.join(QStringLiteral(", ")));
    }
}

std::vector<DraftLine> POSHomePageState::cartToLines() const
{
    std::vector<DraftLine> lines;
    // Product id, name, unit price and quantity, in cart order.
    for (const CartItem& line : cart_.lines())
        lines.push_back({line.product.id, line.product.nom, line.unitPrice, line.quantity});
    return lines;
}

QCoro::Task<void> POSHomePageState::saveCurrentTable()
{
    if (!userId_)
        co_return;
    if (cart_.isEmpty()) {
        showBar(QStringLiteral("Panier vide : rien à enregistrer"), SnackBarRequest().background);
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    TableDraft draft;
    // Saving a cart with no table first opens a new table under the server name given.
    if (!currentTableNumber_) {
        const std::optional<QString> name = co_await askServerName();
        if (!self || !name || !stillSignedIn())
            co_return;
        if (currentTableNumber_ || cart_.isEmpty())
            co_return; // the till changed while the question was open: the cashier saves again
        // The number is taken after the question, so no other save can have taken it meanwhile.
        draft.number = TableDraftService::nextFreeNumber(*userId_);
        draft.serverName = name->isEmpty() ? std::nullopt : name;
        draft.createdAt = platform::clock().now();
        rememberServer(*userId_, *name);
    } else {
        draft.number = *currentTableNumber_;
        draft.serverName = currentTableServer_;
        // A table without an opening time gets the time of this save.
        draft.createdAt = currentTableOpenedAt_.value_or(platform::clock().now());
    }
    draft.lines = cartToLines();
    draft.updatedAt = platform::clock().now();
    try {
        TableDraftService::save(*userId_, draft);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Table non enregistrée : ") + messageOf(error));
        showBar(QStringLiteral("Impossible d'enregistrer la table ❌"), theme::danger);
        co_return;
    }
    // Counted from every stored draft after the save.
    openTablesCount_ = static_cast<int>(TableDraftService::getAll(*userId_).size());
    resetPaymentInputs();
    emit cartChanged();
    emit cartSheetCloseRequested();
    showBar(draft.label() + QStringLiteral(" enregistrée ✔"), theme::success);
}

QCoro::Task<void> POSHomePageState::leaveCurrentTable()
{
    // Confirmation is asked only when something would be lost.
    if (!cart_.isEmpty()) {
        QPointer<POSHomePageState> self(this);
        const bool accepted = co_await confirm(QStringLiteral("Quitter %1 ?").arg(currentTableLabel()),
                                               QStringLiteral("Les changements non enregistrés seront perdus."));
        if (!self || !accepted)
            co_return;
    }
    // Only the cart and the table context go; the table's stored order stays as last saved.
    cart_.clear();
    receivedText_.clear();
    receivedAmount_ = 0;
    clearTableContext();
    emit cartChanged();
}

std::optional<TableDraft> POSHomePageState::persistCurrentTable()
{
    // Without a user or a table in the cart nothing is stored and no draft is returned.
    if (!userId_ || !currentTableNumber_)
        return std::nullopt;
    const QDateTime now = platform::clock().now();
    TableDraft draft{*currentTableNumber_, currentTableServer_, cartToLines(), currentTableOpenedAt_.value_or(now), now};
    // A failed save is thrown to the caller; printOrder's try catches it before anything is
    // printed.
    TableDraftService::save(*userId_, draft);
    openTablesCount_ = static_cast<int>(TableDraftService::getAll(*userId_).size());
    emit cartChanged();
    return draft;
}

void POSHomePageState::removeCurrentTableDraft()
{
    if (!userId_ || !currentTableNumber_)
        return;
    // Paid: from now on the table is never offered again, whether or not its stored order goes.
    paidTables_.insert(*currentTableNumber_);
    const bool removed = removePaidTables();
    try {
        // A failed read keeps the previous count; the sale stays recorded.
        openTablesCount_ = static_cast<int>(openTables().size());
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Tables ouvertes illisibles : ") + messageOf(error));
    }
    if (!removed)
        warnPaidTableKept(currentTableLabel());
}

QCoro::Task<void> POSHomePageState::printOrder()
{
    // An order ticket exists only for a table in the cart, and never while a pay or print sequence
    // runs.
    if (isProcessing_ || !currentTableNumber_)
        co_return;
    if (cart_.isEmpty()) {
        showBar(QStringLiteral("Panier vide : rien à imprimer"), SnackBarRequest().background);
        co_return;
    }
    const PreferencesStore& preferences = platform::preferences();
    const std::optional<QString> companyName = preferences.getString(till_keys::kCompanyName);
    const QString phone = preferences.getString(till_keys::kPhone).value_or(QString());
    const QString address = preferences.getString(till_keys::kCompanyAddress).value_or(QString());
    const QString logo = preferences.getString(till_keys::kCompanyLogo).value_or(QString());
    if (!PrinterService::isPrinterConfigured()) {
        showBar(QStringLiteral("Imprimante non configurée"), SnackBarRequest().background);
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    // Locks the pay and print buttons during printing, like a sale does.
    isProcessing_ = true;
    emit cartChanged();
    const QString label = currentTableLabel();
    try {
        // The stored copy is updated first, so the printed order matches what is saved.
        persistCurrentTable();
        const TillMoney figures = money();
        auto receipt = std::make_shared<TillReceipt>();
        ReceiptInputs& inputs = receipt->inputs;
        inputs.companyAddress = address;
        // No payment has been made: change and received amount print as "-" and the payment
        // currency is the main one.
        inputs.changeText = QStringLiteral("-");
        inputs.equivText = QStringLiteral("0");
        inputs.equivCurrency = figures.otherCurrencyCode();
        inputs.title = companyName.value_or(QStringLiteral("BRINDOVEL"));
        inputs.itemsText = receiptItemsText();
        inputs.mainCurrency = mainCurrency_;
        inputs.paymentCurrency = mainCurrency_;
        inputs.phone = phone;
        inputs.receivedText = QStringLiteral("-");
        // Table 5 gives the ticket number "COMMANDE T5".
        inputs.ticketNo = QStringLiteral("COMMANDE T%1").arg(*currentTableNumber_);
        inputs.subtotalText = Formatters::formatNumber(figures.total);
        inputs.totalText = Formatters::formatNumber(figures.total + figures.tvaAmount());
        inputs.vatAmountText = Formatters::formatNumber(figures.tvaAmount());
        inputs.vatEnabled = tvaEnabled_;
        inputs.vatRate = figures.vatRateText();
        receipt->logoPath = logo;
        co_await TillReceipt::print(receipt);
        if (self)
            showBar(QStringLiteral("Commande de %1 imprimée ✔").arg(label), theme::success);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("ERREUR IMPRESSION COMMANDE: ") + messageOf(error));
        if (self)
            showBar(QStringLiteral("Erreur impression de la commande ❌"), theme::danger);
    }
    // The lock is released after either outcome, as long as the state still exists.
    if (self) {
        isProcessing_ = false;
        emit cartChanged();
    }
}
