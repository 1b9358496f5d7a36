#pragma once
// The till screen's state: everything the selling screen shows and every rule it follows, without a
// widget. POSHomePage draws it and forwards taps; services and the store do the work.
//
// It owns the catalogue as read from the store, the cart, the payment inputs, the table being served,
// the currency and VAT settings and the connectivity and upload indicators, for the life of the till
// screen. The operations are split by concern:
//   pos_home_state.cpp            start-up, settings, the cashier prompt and the lock, sign-out clearing
//   pos_home_state_catalogue.cpp  products and their reading at the start, categories, search, memos
//   pos_home_state_cart.cpp       the cart, the money figures and the payment inputs
//   pos_home_state_payment.cpp    pay: checks, recording the sale, the receipt and its retry
//   pos_home_state_sync.cpp       connectivity, the uploads and the three synchronisation runs
//   pos_home_state_tables.cpp     table orders: the mode, the sheet, start, load, save, leave, order ticket
//   pos_home_state_menu.cpp       the menu's status, sign-out and the two generic dialogs
//
// Every coroutine here keeps a QPointer to the state and drops its result when the till screen is
// gone. Messages for the cashier go through ui::messages() and are dropped once the till is gone.

#include "models/table_draft.h"
#include "platform/plugins.h"
#include "pos/product_catalogue.h"
#include "pos/till_cart.h"
#include "pos/till_money.h"
#include "pos/whole_catalogue_read.h"
#include "services/upload_retry.h"
#include "services/upload_service.h"
#include "ui/message_host.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class PreferencesStore;
class QColor;
class QTimer;
class TillScreens;
struct TillReceipt;

class POSHomePageState : public QObject {
    Q_OBJECT
public:
    static inline const QString kManualMode = QStringLiteral("manuel");
    static inline const QString kAutomaticMode = QStringLiteral("automatique");
    static inline const QString kCash = QStringLiteral("cash");
    static inline const QString kElectronic = QStringLiteral("electronique");
    static constexpr int kSearchDebounceMs = 250;
    // The products a start shows before the rest of a larger catalogue is read: more tiles than any
    // screen holds at once.
    static constexpr int kFirstCatalogueRows = 400;

    explicit POSHomePageState(TillScreens& screens, QObject* parent = nullptr);
    ~POSHomePageState() override;

    // Starts the start-up sequence, then the connectivity watch without waiting for it. Returns the
    // start-up, which nobody needs to await: it runs to its end on its own.
    QCoro::Task<void> start();
    // The start-up sequence: the stored settings, catalogue and pending count, shown at once so that
    // the cashier can sell; then, when online, the catalogue and cashier downloads and the uploads, in
    // one synchronisation run (the sync gate's turn), after which the till shows what they brought;
    // the cashier prompt meanwhile. Never fails: problems are logged and the till goes on with what it
    // has, except an invalid session, which signs out.
    QCoro::Task<void> initPOS();

    // --- What the screen shows -------------------------------------------------------------------
    bool isLoading() const { return isLoading_; }
    bool isOnline() const { return isOnline_; }
    // Whether the back office answered the till's last request (the machine may be online while it
    // does not).
    bool isBackOfficeReachable() const { return backOfficeReachable_; }
    bool isSyncing() const { return isSyncing_; }
    const QString& companyName() const { return companyName_; }
    // The shop name, or "Brindovel POS" while it is empty.
    QString title() const;
    std::optional<qint64> userId() const { return userId_; }
    qint64 unsyncedCount() const { return unsyncedCount_; }
    const QString& activityMode() const { return activityMode_; }
    const std::optional<QString>& currentActivityId() const { return currentActivityId_; }
    bool tablesModeEnabled() const { return tablesModeEnabled_; }
    int openTablesCount() const { return openTablesCount_; }
    std::optional<int> currentTableNumber() const { return currentTableNumber_; }
    const std::optional<QString>& currentTableServer() const { return currentTableServer_; }
    const std::optional<QDateTime>& currentTableOpenedAt() const { return currentTableOpenedAt_; }
    QString currentTableLabel() const;

    // --- Catalogue (pos_home_state_catalogue.cpp) ------------------------------------------------
    const std::vector<ProductModel>& allProducts() const { return catalogue_->products(); }
    const VisibleProducts& visibleProducts() const { return visibleProducts_; }
    const std::optional<QString>& selectedCategory() const { return selectedCategory_; }
    const QString& searchQuery() const { return searchQuery_; }
    // The category chips, memoised until the product list is replaced.
    const QStringList& availableCategories();
    // A fresh product list from the store: both memos are dropped, the filters applied again. It is
    // the whole catalogue: a read of the whole still on its way is dropped when it arrives.
    void replaceProducts(std::vector<ProductModel> products);
    // After a download: the merchant's catalogue read again from the store and shown, the search
    // and category chosen applied to it. False when another merchant signed in meanwhile (nothing is
    // shown then). Raises AppError when the store cannot be read.
    QCoro::Task<bool> reloadStoredCatalogue(qint64 userId);
    // Whether allProducts is the whole catalogue. A start on a catalogue larger than its first rows
    // shows those at once and reads the whole on a worker thread; until that arrives, this is false.
    bool isCatalogueWhole() const { return catalogueWhole_; }
    // Whether that read of the whole catalogue is on its way.
    bool isReadingCatalogue() const { return catalogueReading_; }
    // While productsChanged is emitted: whether the list shown begins with the one shown before (the
    // whole catalogue arriving after its first rows), so the grid keeps what the cashier sees.
    bool shownListGrew() const { return shownListGrew_; }
    // How many products the start reads before the rest; tests make it small.
    void setFirstCatalogueRows(int rows) { firstCatalogueRows_ = rows; }
    void invalidateProductCaches();
    void applyFilters();
    // A chip: its products, and the name typed (if any) cleared.
    void selectCategory(const std::optional<QString>& category);
    // The chip drawn as chosen: none while a name is searched, which looks in every category.
    std::optional<QString> categoryShown() const;
    // The search field changed: the grid is filtered again 250 ms after the last change.
    void searchProduct(const QString& text);
    // Enter in the search field (a barcode scanner ends with it): the one product that matches the
    // text goes into the cart and the search is cleared. With none or several, a message says so and
    // nothing is added. True when a product was added.
    bool addOnlySearchMatch();
    // Whether the file exists, memoised by path until the product list is replaced.
    bool localImageExists(const std::optional<QString>& path);
    int getQuantity(qint64 productId) const { return cart_.quantityOf(productId); }

    // --- Cart and money (pos_home_state_cart.cpp) ------------------------------------------------
    const TillCart& cart() const { return cart_; }
    void addToCart(const ProductModel& product);
    void increaseQuantity(int line);
    void decreaseQuantity(int line);
    void removeLine(int line);
    void setUnitPrice(int line, double unitPrice);
    // "Modifier le prix": the typed price replaces the line's when it reads as a finite number.
    QCoro::Task<void> editPriceDialog(int line);
    static std::optional<double> parseUnitPrice(const QString& text);

    TillMoney money() const;
    bool tvaEnabled() const { return tvaEnabled_; }
    double tvaRate() const { return tvaRate_; }
    const QString& mainCurrency() const { return mainCurrency_; }
    double usdRate() const { return usdRate_; }
    const QString& paymentCurrency() const { return paymentCurrency_; }
    const QString& paymentMode() const { return paymentMode_; }
    double receivedAmount() const { return receivedAmount_; }
    const QString& receivedText() const { return receivedText_; }

    void setReceivedText(const QString& text);
    // Choosing the other currency keeps the typed text and reads it in the new currency.
    void setPaymentCurrency(const QString& currency);
    void setPaymentMode(const QString& mode);
    // Before the cart opens as a sheet: a payment not yet typed starts in the main currency.
    void openCart();
    // The change of the sale just paid ("2 400 FC", its equivalent "0,85 USD" or empty), kept for the
    // panel until the next cart action.
    struct SaleChange {
        QString change;
        QString equivalent;
    };
    const std::optional<SaleChange>& lastSaleChange() const { return lastSaleChange_; }

    // --- Paying (pos_home_state_payment.cpp) -----------------------------------------------------
    bool isProcessing() const { return isProcessing_; }
    bool canPay() const;
    // Why the cart and the money forbid paying now (a negative price, the rate, an amount that is no
    // money); empty when nothing does. Too little received is not here: the panel says what is missing.
    QString paymentProblem() const;
    QString payButtonLabel() const;
    // The pay button: checks, records the sale and its lines at once, empties the cart, prints.
    QCoro::Task<void> printSale();
    // Records the sale and its lines in one transaction; returns the sale id. Raises AppError.
    QString processPayment();
    QCoro::Task<void> showPaymentError(QString message);

    // --- Settings ----------------------------------------------------------------------------------
    void reloadCurrencySettings();
    // "tva_enabled" and "tva_rate" again from the preferences: the next sale applies them.
    void reloadVatSettings();
    // Sign-out's clearing of the preferences: everything goes except the per-merchant table keys and
    // the machine's printer settings.
    static void clearPrefsKeepingTableData(PreferencesStore& preferences);

    // --- Cashiers ----------------------------------------------------------------------------------
    // The picker that cannot be closed, when cashiers exist and none is active; once at a time.
    QCoro::Task<void> promptCaissierIfNeeded();
    // The lock button: the till locked to the active cashier until that cashier's code, across
    // restarts of the till.
    QCoro::Task<void> lockCashRegister();

    // --- Sync (pos_home_state_sync.cpp) ------------------------------------------------------------
    // Only one synchronisation run goes at a time in the whole till (SyncGate): a tap on the indicator
    // during a run does nothing, the connectivity watch asks for one more upload run after it, and the
    // pull on the grid waits for its turn.
    void updateSyncStatus();
    QCoro::Task<bool> syncPendingSales();
    QCoro::Task<bool> syncPendingActivities();
    QCoro::Task<void> syncPendingSettings();
    // The tap on the sync indicator: catalogue, cashiers, then every upload, with a message at the end.
    QCoro::Task<void> fullSynchronisation();
    // The pull on the product grid: catalogue, then every upload; the pull indicator spins until it ends.
    QCoro::Task<void> quickSynchronisation();
    // The connectivity watch's run: the three uploads, results only on the console.
    QCoro::Task<void> uploadWhileOnline();
    // Pauses between upload attempts (2 s); tests make them instant.
    void setUploadPause(UploadHooks::Pause pause) { uploadPause_ = std::move(pause); }
    // While sales wait for the back office and the machine is online, an upload run comes on its own:
    // after a sale is recorded, and again after a run that could not send everything, each wait longer
    // than the last (UploadRetry); at once when the back office answers again. Tests make the waits short.
    void setUploadRetryWaits(UploadRetry::Waits waits);
    bool isUploadRetryPlanned() const;

    // --- Table orders (pos_home_state_tables.cpp) ------------------------------------------------
    // All of them need a signed-in merchant; without one they do nothing.
    QCoro::Task<void> setTablesMode(bool enabled);
    void refreshOpenTablesCount();
    // The "Tables" button: the sheet of stored orders, then the table chosen or a new one.
    QCoro::Task<void> openTablesPicker();
    QCoro::Task<void> startNewTable();
    QCoro::Task<void> selectExistingTable(TableDraft draft);
    // The order into the cart, merged with what the cart held when `merge`; the table becomes the one
    // served. Lines whose product is gone from the catalogue are named in a dialog.
    QCoro::Task<void> loadDraftIntoCart(TableDraft draft, bool merge);
    QCoro::Task<std::optional<QString>> askServerName();
    // "Enregistrer": stores the cart as the table's order and returns the till to a direct sale.
    QCoro::Task<void> saveCurrentTable();
    // "Quitter la table": back to a direct sale; changes since the last save are lost.
    QCoro::Task<void> leaveCurrentTable();
    // Stores the table being served with the current cart; nothing without a table.
    std::optional<TableDraft> persistCurrentTable();
    // After a sale of the table being served: its stored order goes. When it cannot, the cashier is
    // told, the table is no longer offered, and its removal is tried again with every tables action
    // and at the cashier's request. Never fails.
    void removeCurrentTableDraft();
    // "IMPRIMER LA COMMANDE": stores the table, then prints its order ticket; the table stays open.
    QCoro::Task<void> printOrder();
    std::vector<DraftLine> cartToLines() const;
    static QString hhmm(const QDateTime& time);

    // --- Menu and dialogs (pos_home_state_menu.cpp) ----------------------------------------------
    // True only when the accept button was pressed while the till is shown.
    QCoro::Task<bool> confirm(QString title, QString message, QString acceptLabel = QStringLiteral("Oui"));
    QCoro::Task<void> showInfoDialog(QString title, QString message);
    // "Déconnexion": asks, closes the database, empties the preferences except the table orders and
    // goes back to the session gate.
    QCoro::Task<void> signOut();
    // "Clôturer l’activité": the closure screen of the open activity, opened by `openClosure`, which
    // ends with the id of the activity opened after it, or nothing. Without an open activity a message
    // says so.
    using ClosureScreen = std::function<QCoro::Task<std::optional<QString>>(qint64 userId, QString activityId, QString currency)>;
    QCoro::Task<void> closeActivityFromMenu(ClosureScreen openClosure);

signals:
    void loadingChanged();
    // The visible products, the categories or the chosen category changed.
    void productsChanged();
    // The cart, a money input, the table served or the processing flag changed.
    void cartChanged();
    // The title, connectivity, the back office's reach or the pending count changed.
    void headerChanged();
    // The activity mode changed (a download brought another): the menu's entries follow it.
    void activityModeChanged();
    // A sale was recorded while the cart was open as a sheet: the sheet closes.
    void cartSheetCloseRequested();
    // The search text was emptied by the till (a chip chosen, a product added with Enter).
    void searchCleared();

private:
    QCoro::Task<void> startUp();
    // The start's synchronisation run: downloads, the catalogue and settings read again, the uploads.
    QCoro::Task<void> synchroniseAtStart(qint64 userId);
    // The merchant's activity mode as last downloaded, and the open activity in manual mode.
    void readActivityMode();
    // The merchant's catalogue from the store: its first rows now, and, when there may be more, the
    // whole catalogue read on a worker and swapped in when it arrives.
    void loadCatalogue(qint64 userId);
    QCoro::Task<void> receiveWholeCatalogue(QFuture<WholeCatalogueRead> read, qint64 userId, int generation);
    // `grows`: the new list begins with the products of the one shown now, in the same order.
    void showCatalogue(std::shared_ptr<const ProductCatalogue> catalogue, bool whole, bool grows = false);
    // For what must see every product (a table order's lines): the whole catalogue, read here and now
    // when the worker's read has not arrived yet or failed. False when it cannot be read.
    bool ensureWholeCatalogue();
    QCoro::Task<void> paySequence();
    void listenConnectivity();
    // A message bar of the till: dropped once the till screen is gone.
    void showBar(SnackBarRequest request);
    void showBar(const QString& text, const QColor& background);
    void setOnline(bool online);
    void onConnectivity(Connectivity state);
    void setSyncing(bool syncing);
    void onBackOfficeReach(bool reachable);
    // An upload run after the current wait, when online and signed in.
    void planUploadRetry();
    // Every upload run ends here: the next wait follows from how it went.
    void afterUploads(bool sentEverything);
    UploadHooks uploadHooks();
    // The merchant this till opened for is still the one signed in.
    bool stillSignedIn() const;
    static QCoro::Task<bool> cancelTableFromSheet(QPointer<POSHomePageState> self, TableDraft draft);
    // The stored orders, without the tables already paid.
    std::vector<TableDraft> openTables() const;
    // Deletes the stored orders of the paid tables; false when one could not be deleted.
    bool removePaidTables();
    QCoro::Task<void> warnPaidTableKept(QString label);
    QString receiptItemsText() const;
    void readSettings();
    // At the start: a till left locked locks again, or, when its cashier can no longer open it, asks
    // who takes the till.
    void resumeLock();
    std::optional<QString> openActivityForSale();
    void clearTableContext();
    void resetPaymentInputs();
    // A cart action: the change of the last sale leaves the panel.
    void forgetLastSale() { lastSaleChange_.reset(); }
    QString cartProblem() const;
    static SaleChange changeOf(const TillMoney& figures);
    std::shared_ptr<TillReceipt> receiptFor(const QString& saleId) const;
    QCoro::Task<void> printReceipt(std::shared_ptr<TillReceipt> receipt);
    void offerReprint(std::shared_ptr<TillReceipt> receipt);
    static QCoro::Task<void> reprint(QPointer<POSHomePageState> self, std::shared_ptr<TillReceipt> receipt);

    TillScreens& screens_;

    std::shared_ptr<const ProductCatalogue> catalogue_;
    bool catalogueWhole_ = true;
    bool catalogueReading_ = false;
    bool shownListGrew_ = false;
    int catalogueGeneration_ = 0; // a read of the whole that finds it changed was overtaken
    int firstCatalogueRows_ = kFirstCatalogueRows;
    VisibleProducts visibleProducts_;
    TillCart cart_;
    std::optional<QString> selectedCategory_;
    QString searchQuery_;
    bool isLoading_ = true;
    bool isOnline_ = true;
    bool backOfficeReachable_ = true;
    bool isSyncing_ = false;
    QString companyName_;
    std::optional<qint64> userId_;
    qint64 unsyncedCount_ = 0;
    QString activityMode_ = kAutomaticMode;
    std::optional<QString> currentActivityId_;
    double receivedAmount_ = 0;
    QString receivedText_;
    QString paymentMode_ = kCash;
    std::optional<SaleChange> lastSaleChange_;
    std::optional<int> currentTableNumber_;
    std::optional<QString> currentTableServer_;
    std::optional<QDateTime> currentTableOpenedAt_;
    int openTablesCount_ = 0;
    std::set<qint64> paidTables_; // paid, their stored order still to delete
    bool tablesModeEnabled_ = false;
    bool isProcessing_ = false;
    bool payInFlight_ = false; // from the tap to the end of the pay sequence
    bool cashierPromptOpen_ = false;
    bool tvaEnabled_ = false;
    double tvaRate_ = 0;
    QString mainCurrency_ = TillMoney::kCdf;
    double usdRate_ = 0;
    QString paymentCurrency_ = TillMoney::kCdf;
    std::optional<QStringList> categoriesCache_;
    QHash<QString, bool> localImageExistsCache_;
    QTimer* searchDebounce_;
    UploadHooks::Pause uploadPause_;
    UploadRetry* uploadRetry_;
};
