// Start-up, settings, the cashier prompt and the lock (kept across restarts), and sign-out's clearing
// of the preferences.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "pages/caissiers/session_stamp.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "pos/currency_reading.h"
#include "pos/till_preference_keys.h"
#include "pos/till_screens.h"
#include "services/caissier_service.h"
#include "services/product_service.h"
#include "services/settings_service.h"
#include "services/sync_gate.h"
#include "services/upload_retry.h"
#include "services/till_lock.h"
#include "ui/safe_slot.h"
#include "ui/ui_services.h"

#include <QPointer>
#include <QTimer>
#include <QUuid>

namespace {

bool stillSameSession(const SessionStamp& started)
{
    if (started.isStillCurrent())
        return true;
    console::line(QStringLiteral("Caisse : la session a changé pendant le téléchargement, démarrage abandonné."));
    return false;
}

} // namespace

POSHomePageState::POSHomePageState(TillScreens& screens, QObject* parent)
    : QObject(parent), screens_(screens), catalogue_(std::make_shared<ProductCatalogue>()),
      visibleProducts_(catalogue_, std::nullopt), searchDebounce_(new QTimer(this)), uploadRetry_(new UploadRetry(this))
{
    searchDebounce_->setObjectName(QStringLiteral("searchDebounce"));
    searchDebounce_->setSingleShot(true);
    searchDebounce_->setInterval(kSearchDebounceMs);
    ui::connectSafely(searchDebounce_, &QTimer::timeout, this, QStringLiteral("Filtrage du catalogue"),
                      [this] { applyFilters(); });
    // A VAT change saved on the settings screen counts from the next sale on.
    connect(&VatSettingsNotifier::instance(), &VatSettingsNotifier::changed, this, &POSHomePageState::reloadVatSettings);
}

POSHomePageState::~POSHomePageState() = default;

QCoro::Task<void> POSHomePageState::start()
{
    QCoro::Task<void> startUp = initPOS();
    listenConnectivity();
    return startUp;
}

void POSHomePageState::showBar(SnackBarRequest request)
{
    if (QWidget* screen = screens_.tillScreen())
        request.owner = QPointer<QWidget>(screen);
    ui::messages().showSnackBar(request);
}

void POSHomePageState::showBar(const QString& text, const QColor& background)
{
    SnackBarRequest request;
    request.text = text;
    request.background = background;
    showBar(std::move(request));
}

QString POSHomePageState::title() const
{
    return companyName_.isEmpty() ? QStringLiteral("Brindovel POS") : companyName_;
}

QString POSHomePageState::currentTableLabel() const
{
    if (!currentTableNumber_)
        return QString();
    QString label = QStringLiteral("Table %1").arg(*currentTableNumber_);
    const QString server = currentTableServer_.value_or(QString()).trimmed();
    if (!server.isEmpty())
        label += QStringLiteral(" – ") + server;
    return label;
}

QCoro::Task<void> POSHomePageState::initPOS()
{
    QPointer<POSHomePageState> self(this);
    try {
        co_await startUp();
    } catch (const std::exception& error) {
        // Started from the screen's creation, nobody awaits it: a failure ends here, logged, and the
        // till shows what it has.
        console::line(QStringLiteral("❌ Démarrage de la caisse : ") + messageOf(error));
        if (self && isLoading_) {
            isLoading_ = false;
            emit loadingChanged();
        }
    }
}

QCoro::Task<void> POSHomePageState::startUp()
{
    QPointer<POSHomePageState> self(this);
    PreferencesStore& preferences = platform::preferences();

    userId_ = preferences.getInt(session::kUserIdKey);
    tablesModeEnabled_ =
        userId_ && preferences.getBool(till_keys::kTablesModePrefix + QString::number(*userId_)).value_or(false);
    // A till closed while locked opens locked, before anything else can be touched.
    resumeLock();
    readActivityMode();
    setOnline(platform::connectivity().current() != Connectivity::None);

    if (!userId_) {
        isLoading_ = false;
        emit loadingChanged();
        co_return;
    }
    const qint64 userId = *userId_;

    // The till sells at once from what it has stored; a download, however slow, only brings news.
    readSettings();
    reloadCurrencySettings();
    // A large catalogue shows its first screen of tiles now; the rest follows from a worker.
    loadCatalogue(userId);
    isLoading_ = false;
    emit loadingChanged();

    updateSyncStatus();
    try {
        refreshOpenTablesCount();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Tables ouvertes illisibles : ") + messageOf(error));
    }
    // The cashier chooses while the download runs; the download does not wait for the choice.
    QCoro::Task<void> prompt = promptCaissierIfNeeded();
    if (isOnline_) {
        co_await synchroniseAtStart(userId);
        if (!self)
            co_return;
        // Cashiers that only the download brought; nothing while the picker is open or one is active.
        if (stillSignedIn())
            co_await promptCaissierIfNeeded();
    }
    co_await std::move(prompt);
}

QCoro::Task<void> POSHomePageState::synchroniseAtStart(qint64 userId)
{
    QPointer<POSHomePageState> self(this);
    // A sign-out, and a sign-in as another merchant, can happen during any wait: what follows must not
    // read or clear the other merchant's data.
    const SessionStamp started = SessionStamp::current();
    const UploadHooks hooks = uploadHooks();
    // After a run a closed till screen left going, never beside it.
    SyncGate::Turn turn = co_await SyncGate::instance().enter();
    if (!self || !stillSameSession(started))
        co_return;
    setSyncing(true);
    try {
        platform::preferences().setString(till_keys::kLastOnlineCheck, localIsoText(platform::clock().now()));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Heure de connexion non enregistrée : ") + messageOf(error));
    }

    bool downloaded = false;
    try {
        co_await ProductService::syncProducts(userId);
        if (self && started.isStillCurrent()) {
            co_await CaissierService::syncCaissiers(userId);
            downloaded = true;
        }
    } catch (const std::exception& error) {
        const QString text = messageOf(error);
        console::line(QStringLiteral("Erreur sync produits: ") + text);
        // The download has already emptied the stored session: whoever was signed in, nobody is now.
        if (self && text.contains(QStringLiteral("Session invalide"))) {
            setSyncing(false);
            clearPrefsKeepingTableData(platform::preferences());
            ui::navigator().resetToRoot();
            co_return;
        }
    }
    if (!self)
        co_return;
    if (!stillSameSession(started)) {
        setSyncing(false);
        co_return;
    }
    if (downloaded) {
        try {
            const bool shown = co_await reloadStoredCatalogue(userId);
            if (!self)
                co_return;
            if (shown) {
                readSettings();
                readActivityMode();
                reloadCurrencySettings();
            }
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ Catalogue relu après le téléchargement : ") + messageOf(error));
        }
    }
    // What waited for the back office goes now, after a restart or a sign-in as after a tap. The
    // uploads check the session themselves after each wait.
    if (started.isStillCurrent()) {
        SyncGate::instance().uploadsStarting();
        const bool sentEverything = co_await UploadService::syncEverything(hooks);
        if (!self)
            co_return;
        if (stillSignedIn())
            afterUploads(sentEverything);
    }
    setSyncing(false);
    if (stillSignedIn())
        updateSyncStatus();
}

void POSHomePageState::readActivityMode()
{
    // The merchant's file keeps the mode last downloaded through a sign-out, which empties the
    // preferences: a sale made before the next download still belongs to the open activity.
    std::optional<QString> stored;
    try {
        if (userId_)
            stored = DBHelper::instance().getActivityMode(*userId_);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Mode d'activité illisible : ") + messageOf(error));
    }
    if (!stored)
        stored = platform::preferences().getString(till_keys::kActivityMode);
    const QString mode = stored == kManualMode ? kManualMode : kAutomaticMode;
    if (mode == kAutomaticMode)
        currentActivityId_.reset();
    if (userId_ && mode == kManualMode) {
        try {
            const SqlRow activity =
                DBHelper::instance().ensureOpenActivity(*userId_, QUuid::createUuid().toString(QUuid::WithoutBraces));
            currentActivityId_ = activity[QStringLiteral("id")].text();
        } catch (const std::exception& error) {
            // Every sale asks again; until then the till works without knowing the open activity.
            console::line(QStringLiteral("❌ Activité ouverte introuvable au démarrage : ") + messageOf(error));
        }
    }
    if (mode != activityMode_) {
        activityMode_ = mode;
        emit activityModeChanged();
    }
}

void POSHomePageState::readSettings()
{
    const PreferencesStore& preferences = platform::preferences();
    companyName_ = preferences.getString(till_keys::kCompanyName).value_or(QStringLiteral("Entreprise"));
    emit headerChanged();
    reloadVatSettings();
}

void POSHomePageState::reloadCurrencySettings()
{
    if (!userId_)
        return;
    try {
        const std::optional<SqlRow> row = DBHelper::instance().getCurrencySettings(*userId_);
        if (!row)
            return;
        const CurrencyReading reading = CurrencyReading::fromRow(*row);
        if (reading.code) {
            mainCurrency_ = *reading.code;
            if (receivedAmount_ == 0)
                paymentCurrency_ = *reading.code;
        }
        if (reading.rate)
            usdRate_ = *reading.rate;
        emit cartChanged();
        emit productsChanged(); // prices on the tiles carry the currency
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur lecture paramètres de devise : ") + messageOf(error));
    }
}

void POSHomePageState::clearPrefsKeepingTableData(PreferencesStore& preferences)
{
    preferences.clearExcept([](const QString& key) {
        return key.startsWith(till_keys::kTableDraftsPrefix) || key.startsWith(till_keys::kTableServersPrefix)
               || key.startsWith(till_keys::kTablesModePrefix) || session::isMachineSetting(key);
    });
}

QCoro::Task<void> POSHomePageState::promptCaissierIfNeeded()
{
    QPointer<POSHomePageState> self(this);
    try {
        if (cashierPromptOpen_ || !userId_ || !CaissierService::isEnabled(*userId_) || CaissierService::getActiveCaissier())
            co_return;
        cashierPromptOpen_ = true;
        co_await screens_.chooseCashier();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Choix du caissier : ") + messageOf(error));
    }
    if (self)
        cashierPromptOpen_ = false;
}

QCoro::Task<void> POSHomePageState::lockCashRegister()
{
    if (!userId_)
        co_return;
    const std::optional<ActiveCaissier> cashier = CaissierService::getActiveCaissier();
    if (!cashier) {
        showBar(QStringLiteral("Aucun caissier actif à verrouiller."), SnackBarRequest().background);
        co_return;
    }
    try {
        // Kept until the cashier's code opens it: a till closed meanwhile opens locked.
        TillLock::setLocked(true);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Verrou non enregistré, il ne tiendra pas après un redémarrage : ")
                      + messageOf(error));
    }
    // Started from the title bar's button, nobody awaits it: whatever goes wrong ends here.
    try {
        co_await screens_.lockTill(*userId_, cashier->id, cashier->nom);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Verrouillage de la caisse : ") + messageOf(error));
    }
}

void POSHomePageState::resumeLock()
{
    if (!userId_ || !TillLock::isLocked())
        return;
    const std::optional<ActiveCaissier> cashier = CaissierService::getActiveCaissier();
    bool openable = true; // when the cashiers cannot be read, the lock stays: its check will tell
    try {
        openable = cashier && TillLock::canUnlock(*userId_, *cashier);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Caissiers illisibles à la reprise du verrou : ") + messageOf(error));
    }
    if (openable) {
        lockCashRegister();
        return;
    }
    // Nobody's code could open this lock any more (its cashier was removed or deactivated since):
    // the till asks who takes it instead, with that cashier's code just the same.
    console::line(QStringLiteral("⚠️ Verrou levé au démarrage : le caissier actif ne peut plus l'ouvrir"));
    try {
        CaissierService::clearActiveCaissier();
        TillLock::setLocked(false);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Verrou levé sans être enregistré : ") + messageOf(error));
    }
    promptCaissierIfNeeded();
}
