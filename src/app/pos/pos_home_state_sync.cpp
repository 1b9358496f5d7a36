// Connectivity, the count of sales waiting for the upload, the uploads and the three synchronisation
// runs: the connectivity watch, the tap on the sync indicator and the pull on the product grid.

#include "pos/pos_home_state.h"

#include "database/db_helper.h"
#include "platform/app_error.h"
#include "platform/connectivity_watch.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "pos/till_preference_keys.h"
#include "services/caissier_service.h"
#include "services/product_service.h"
#include "services/sync_gate.h"
#include "services/upload_retry.h"
#include "ui/theme.h"
#include "ui/ui_services.h"

namespace {

// Bar text shared by the full and quick synchronisations when no network is seen.
const QString kNoConnection = QStringLiteral("Pas de connexion ❌");

} // namespace

void POSHomePageState::updateSyncStatus()
{
    try {
        // A failed read leaves the previous count and the header as they were.
        const qint64 count = DBHelper::instance().getUnsyncedCount();
        // A sale recorded since the last look: it goes to the back office on its own, soon.
        if (count > unsyncedCount_)
            planUploadRetry();
        // A falling count, after an upload, only refreshes the header.
        if (count != unsyncedCount_) {
            unsyncedCount_ = count;
            emit headerChanged();
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Ventes en attente illisibles : ") + QString::fromUtf8(error.what()));
    }
}

// Wires the four sources that can start an upload or change the header: network changes, the
// gate's follow-up, the retry timer and back-office reachability.
void POSHomePageState::listenConnectivity()
{
    // Ends with the state: the subscription is tied to it. Screens that follow the network too (today's
    // sales) subscribe to the same watch, so none of them takes the till's place.
    ConnectivityWatch::subscribe(this, [this](Connectivity state) { onConnectivity(state); });
    // A run that ends while the watch wanted the uploads gives it its turn now.
    connect(&SyncGate::instance(), &SyncGate::followUpDue, this, [this] {
        // Reads the network now rather than isOnline_, because the follow-up may come before this
        // state has seen the change.
        if (platform::connectivity().current() != Connectivity::None)
            uploadWhileOnline();
    });
    // A retry runs only while online and while the same account is still signed in.
    connect(uploadRetry_, &UploadRetry::due, this, [this] {
        if (isOnline_ && stillSignedIn())
            uploadWhileOnline();
    });
    BackOfficeReach& reach = platform::backOffice().reach();
    // The current reachability is read once, then followed through the signal.
    backOfficeReachable_ = reach.isReachable();
    connect(&reach, &BackOfficeReach::reachabilityChanged, this, [this](bool reachable) { onBackOfficeReach(reachable); });
}

void POSHomePageState::onBackOfficeReach(bool reachable)
{
    // Repeated notifications of the same reachability change nothing.
    if (reachable == backOfficeReachable_)
        return;
    backOfficeReachable_ = reachable;
    emit headerChanged();
    // Back again: what waits for it goes now rather than at the end of the wait.
    if (reachable)
        uploadRetry_->runPlannedNow();
}

void POSHomePageState::setUploadRetryWaits(UploadRetry::Waits waits) { uploadRetry_->setWaits(waits); }

bool POSHomePageState::isUploadRetryPlanned() const { return uploadRetry_->isPlanned(); }

// Needs a signed-in user as well as the network, because uploads belong to one user.
void POSHomePageState::planUploadRetry()
{
    // Offline, the connectivity watch runs the uploads when the network comes back.
    if (isOnline_ && userId_)
        uploadRetry_->plan();
}

void POSHomePageState::afterUploads(bool sentEverything)
{
    // The retry object first learns the run's result, then the planned retry is dropped after a
    // full success or planned again after a partial one.
    uploadRetry_->runEnded(sentEverything);
    if (sentEverything)
        uploadRetry_->cancel();
    else
        planUploadRetry();
}

void POSHomePageState::setOnline(bool online)
{
    // The header is told only on a real change; setSyncing follows the same rule.
    if (online == isOnline_)
        return;
    isOnline_ = online;
    emit headerChanged();
}

void POSHomePageState::onConnectivity(Connectivity state)
{
    // Any state other than None counts as online.
    const bool online = state != Connectivity::None;
    setOnline(online);
    if (!online)
        return;
    try {
        // A failure to store the time is logged and does not stop the upload below.
        platform::preferences().setString(till_keys::kLastOnlineCheck, localIsoText(platform::clock().now()));
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Heure de connexion non enregistrée : ") + messageOf(error));
    }
    uploadWhileOnline();
}

void POSHomePageState::setSyncing(bool syncing)
{
    if (syncing == isSyncing_)
        return;
    isSyncing_ = syncing;
    emit headerChanged();
}

bool POSHomePageState::stillSignedIn() const
{
    // False without a user; also false once preferences hold another user or none, as after a
    // sign-out or a new sign-in during a wait.
    return userId_ && platform::preferences().getInt(session::kUserIdKey) == userId_;
}

UploadHooks POSHomePageState::uploadHooks()
{
    // Each hook holds the state by QPointer, so the upload may call it after the state is gone.
    QPointer<POSHomePageState> self(this);
    UploadHooks hooks;
    hooks.pause = uploadPause_;
    hooks.batchAccepted = [self] {
        if (self)
            self->updateSyncStatus();
    };
    // Pending-count changes are shown only for the account that is still signed in.
    hooks.pendingChanged = [self] {
        if (self && self->stillSignedIn())
            self->updateSyncStatus();
    };
    return hooks;
}

QCoro::Task<bool> POSHomePageState::syncPendingSales()
{
    return UploadService::syncPendingSales(uploadHooks());
}

QCoro::Task<bool> POSHomePageState::syncPendingActivities()
{
    return UploadService::syncPendingActivities(uploadHooks());
}

QCoro::Task<void> POSHomePageState::syncPendingSettings() { return UploadService::syncPendingSettings(); }

QCoro::Task<void> POSHomePageState::uploadWhileOnline()
{
    // Does not wait: when another run holds the gate, this one only asks for a follow-up, which
    // followUpDue delivers later.
    std::optional<SyncGate::Turn> turn = SyncGate::instance().tryEnter();
    if (!turn) {
        // Another run uploads right now: one more upload run follows it.
        SyncGate::instance().askForFollowUp();
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    // The turn is kept in a local for the whole run.
    setSyncing(true);
    SyncGate::instance().uploadsStarting();
    // Never fails: every upload writes its own failures to the console.
    const bool sentEverything = co_await UploadService::syncEverything(uploadHooks());
    // After the wait, results are applied only if the state exists, and retry planning only for
    // the same account.
    if (self) {
        setSyncing(false);
        if (stillSignedIn()) {
            afterUploads(sentEverything);
            updateSyncStatus();
        }
    }
}

QCoro::Task<void> POSHomePageState::fullSynchronisation()
{
    console::line(QStringLiteral("=== TEST BOUTON SYNCHRO : DÉBUT ==="));
    console::line(QStringLiteral("userId = ") + (userId_ ? QString::number(*userId_) : QStringLiteral("null")));
    // A second tap during any run is ignored without a message.
    if (isSyncing_ || SyncGate::instance().busy())
        co_return;
    if (!userId_) {
        showBar(QStringLiteral("Utilisateur non identifié ❌"), theme::danger);
        co_return;
    }
    if (platform::connectivity().current() == Connectivity::None) {
        showBar(kNoConnection, theme::danger);
        co_return;
    }
    // The gate can still refuse here; the tap then does nothing.
    std::optional<SyncGate::Turn> turn = SyncGate::instance().tryEnter();
    if (!turn)
        co_return;
    QPointer<POSHomePageState> self(this);
    // Copied so the whole run works for the user who started it, even if the session changes
    // during a wait.
    const qint64 userId = *userId_;
    // Made before the first wait: the hooks hold the state by QPointer, so they stay safe to call after it.
    const UploadHooks hooks = uploadHooks();
    setSyncing(true);

    // Uploads run only once the products were fetched and the stored catalogue was shown again for
    // the same account.
    bool catalogueDone = false;
    try {
        console::line(QStringLiteral("=== AVANT syncProducts ==="));
        co_await ProductService::syncProducts(userId);
        console::line(QStringLiteral("=== APRÈS syncProducts ==="));
        if (self && stillSignedIn()) {
            const bool shown = co_await reloadStoredCatalogue(userId);
            if (self && shown) {
                reloadCurrencySettings();
                readActivityMode();
                catalogueDone = true;
            }
        }
    } catch (const std::exception& error) {
        const QString text = QStringLiteral("Erreur synchronisation produits : ") + messageOf(error);
        console::line(text);
        if (self)
            showBar(text, theme::danger);
    }

    if (catalogueDone) {
        // good gathers every step's result: one failure makes it false while the remaining steps
        // still run.
        bool good = true;
        try {
            co_await CaissierService::syncCaissiers(userId);
        } catch (const std::exception& error) {
            console::line(QStringLiteral("Erreur synchronisation caissiers : ") + messageOf(error));
            good = false;
        }
        SyncGate::instance().uploadsStarting();
        try {
            // The upload is awaited before good is read, so it runs even after an earlier failure.
            good = co_await UploadService::syncPendingSales(hooks) && good;
            good = co_await UploadService::syncPendingActivities(hooks) && good;
        } catch (const std::exception& error) {
            console::line(QStringLiteral("Erreur synchronisation ventes : ") + messageOf(error));
            good = false;
        }
        try {
            co_await UploadService::syncPendingSettings();
        } catch (const std::exception& error) {
            console::line(QStringLiteral("Erreur synchronisation paramètres : ") + messageOf(error));
            good = false;
        }
        // The bar is shown even after a sign-out; the retry planning is not.
        if (self) {
            if (stillSignedIn())
                afterUploads(good);
            if (good)
                showBar(QStringLiteral("Produits et stocks actualisés ✔"), theme::success);
            else
                showBar(QStringLiteral("Stock actualisé ; autres synchronisations à vérifier."), theme::warning);
        }
    }
    // Reached on every path once the turn was taken, including a failed catalogue, so the sync
    // indicator is released.
    if (self) {
        setSyncing(false);
        if (stillSignedIn())
            updateSyncStatus();
    }
}

QCoro::Task<void> POSHomePageState::quickSynchronisation()
{
    if (platform::connectivity().current() == Connectivity::None) {
        showBar(kNoConnection, theme::danger);
        co_return;
    }
    QPointer<POSHomePageState> self(this);
    // Made before the wait, since the hooks stay safe to call through their QPointer.
    const UploadHooks hooks = uploadHooks();
    // A run in progress goes first; this one follows it.
    SyncGate::Turn turn = co_await SyncGate::instance().enter();
    if (!self)
        co_return;
    setSyncing(true);

    bool outcome = false;
    try {
        // Without a user the catalogue step is skipped and only the uploads run.
        if (userId_) {
            const qint64 userId = *userId_;
            co_await ProductService::syncProducts(userId);
            if (!self)
                co_return;
            // Thrown so the run ends as failed rather than showing another account's catalogue.
            if (!stillSignedIn())
                throw AppError(QStringLiteral("la session a changé pendant le téléchargement du catalogue"));
            const bool shown = co_await reloadStoredCatalogue(userId);
            if (!self)
                co_return;
            if (!shown)
                throw AppError(QStringLiteral("la session a changé pendant la lecture du catalogue"));
            readActivityMode();
        }
        SyncGate::instance().uploadsStarting();
        outcome = co_await UploadService::syncPendingSales(hooks);
        // Activities are sent even when the sales upload failed; either failure makes the outcome
        // false.
        if (!co_await UploadService::syncPendingActivities(hooks))
            outcome = false;
        co_await UploadService::syncPendingSettings();
    } catch (const std::exception& error) {
        console::line(QStringLiteral("Erreur actualisation stock/sync : ") + messageOf(error));
        outcome = false;
    }
    if (!self)
        co_return;
    if (stillSignedIn()) {
        // Retry planning and the pending count follow the outcome, but only for the same account.
        afterUploads(outcome);
        updateSyncStatus();
    }
    setSyncing(false);
    if (outcome)
        showBar(QStringLiteral("Produits, stock et ventes synchronisés ✔"), theme::success);
    else
        showBar(QStringLiteral("Synchronisation incomplète ou en erreur ❌"), theme::danger);
}
