/*
 * Holds the activity closure screen's data and runs its steps. loadData reads the activity, its
 * figures, the active cashier, every cashier's summary and that cashier's saved count, then
 * refills the entered amount and justification from that count. The derived getters (countResult,
 * recap, summaryView and the texts) compute their output from those fields on each call.
 * saveCashierCount checks and writes the active cashier's count, then reloads. confirmAndClose
 * checks refusalBeforeRecap and waits on a recap dialog; closeAfterRecap then closes the activity,
 * opens the next one, prints the report and emits closed(id). busy_, loading_ and recapShown_ stop
 * one step from starting while another runs, and changed() follows each switch of busy_ or
 * loading_.
 */
#include "pages/activity_closure_page_state.h"

#include "database/db_helper.h"
#include "database/sales_sql.h"
#include "models/count_difference.h"
#include "models/text_numbers.h"
#include "pages/activity_formats.h"
#include "pages/activity_report.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "services/printer_service.h"
#include "services/printer_utils.h"
#include "ui/ui_services.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

// Used when there is no active cashier, when its name is blank, or when a summary has no name;
// recap and the missing-count list use the shorter "Caissier" instead.
const QString kUnidentifiedCashier = QStringLiteral("Caissier non identifié");

// A fresh id, used both for each saved count and for the next activity.
QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The closure writes the merchant's database after waiting on the recap dialog: by then the merchant
// must still be the one signed in, with their database open.
bool sessionIsStill(qint64 userId)
{
    // Both must hold: the user id stored in preferences and the database helper's current user
    // must each equal the page's user. If either differs, closeAfterRecap refuses to write.
    return platform::preferences().getInt(session::kUserIdKey) == userId
           && DBHelper::instance().currentUserId() == userId;
}

// Prints a composed report; touches no screen, so it finishes even if the screen is gone meanwhile.
QCoro::Task<void> printReport(ActivityClosurePageState::ReportJob job)
{
    // Stays empty when there is no logo path, so printDailyReport receives nullopt.
    std::optional<QByteArray> logo;
    if (!job.logoPath.isEmpty()) {
        // Decoding a picture can take a while: on the thread pool, not on the window's thread.
        // Named, not a temporary of the awaited expression: GCC 12 destroys a lambda's captures there twice.
        QFuture<QByteArray> decoding = QtConcurrent::run(generateLogoBytes, job.logoPath, job.logoWidth);
        logo = co_await decoding;
    }
    // The job is owned by this coroutine, so its text can be moved into the printer call.
    co_await PrinterService::printDailyReport(std::move(logo), std::move(job.text));
}

} // namespace

ActivityClosurePageState::ActivityClosurePageState(qint64 userId, QString activityId, QString currency,
                                                   QObject* parent)
    : QObject(parent), userId_(userId), activityId_(std::move(activityId)), currencyCode_(std::move(currency))
{
}

// Setting the same text again emits nothing, so echoing a field's own text back does not cause
// another changed().
void ActivityClosurePageState::setAmountText(const QString& text)
{
    if (text == amountText_)
        return;
    amountText_ = text;
    emit changed();
}

// Emits nothing, because the justification is read only when saving or closing, never by a derived
// getter.
void ActivityClosurePageState::setJustificationText(const QString& text) { justificationText_ = text; }

void ActivityClosurePageState::setLastCashier(bool checked)
{
    // Ignored while a save or the closure runs, so the confirmation cannot change during either.
    if (busy_ || checked == lastCashier_)
        return;
    lastCashier_ = checked;
    emit changed();
}

// --- Derived values ------------------------------------------------------------------------------

std::optional<qint64> ActivityClosurePageState::activeCashierId() const
{
    // With no active cashier there is no id; otherwise the result is whatever parseIntegerText
    // makes of the id text.
    if (!activeCashier_)
        return std::nullopt;
    return parseIntegerText(activeCashier_->id);
}

const ActivityCashierSummary* ActivityClosurePageState::mySummary() const
{
    // Takes the first summary whose caissierId matches. With no valid id, or no match, it returns
    // nullptr, and the sales count and expected cash both fall back to 0.
    const std::optional<qint64> myId = activeCashierId();
    if (!myId)
        return nullptr;
    for (const ActivityCashierSummary& summary : summaries_) {
        if (summary.caissierId == *myId)
            return &summary;
    }
    return nullptr;
}

qint64 ActivityClosurePageState::currentCashierSalesCount() const
{
    const ActivityCashierSummary* mine = mySummary();
    return mine ? mine->nombreVentes : 0;
}

double ActivityClosurePageState::currentCashExpected() const
{
    const ActivityCashierSummary* mine = mySummary();
    // The expected cash is the cashier's whole totalVentes, not especesTheoriques; summaryView
    // compares against the same figure.
    return mine ? mine->totalVentes : 0;
}

double ActivityClosurePageState::counted() const
{
    // An amount that does not parse, or is not finite, counts as 0.
    const std::optional<double> amount = activity_formats::parseAmount(amountText_.trimmed());
    return amount && std::isfinite(*amount) ? *amount : 0;
}

double ActivityClosurePageState::difference() const
{
    return count_difference::of(counted(), currentCashExpected());
}

ActivityClosurePageState::CountResult ActivityClosurePageState::countResult() const
{
    // An empty field shows a placeholder instead of a gap measured against 0.
    if (amountText_.trimmed().isEmpty())
        return {QStringLiteral("À calculer"), QStringLiteral("—"), Tone::Info};
    const double gap = difference();
    const QString value = money(gap, true);
    // A gap within kBalancedTolerance in either direction counts as balanced. Beyond that, the
    // sign chooses between surplus (Positive) and shortfall (Negative).
    if (std::abs(gap) <= count_difference::kBalancedTolerance)
        return {QStringLiteral("Caisse équilibrée"), value, Tone::Info};
    if (gap >= 0)
        return {QStringLiteral("Excédent de caisse"), value, Tone::Positive};
    return {QStringLiteral("Déficit de caisse"), value, Tone::Negative};
}

QString ActivityClosurePageState::currency() const { return activity_formats::currencyLabel(currencyCode_); }

QString ActivityClosurePageState::money(double amount, bool withPlusSign) const
{
    return activity_formats::closureMoney(amount, currency(), withPlusSign);
}

QString ActivityClosurePageState::startText() const
{
    return activity_formats::closureDateTime(activity_[QStringLiteral("date_debut")].text());
}

// Reads the clock on every call, so the shown closing time moves with each redraw.
QString ActivityClosurePageState::closingText() const { return activity_formats::closureDateTime(platform::clock().now()); }

QString ActivityClosurePageState::activeCashierName() const
{
    // A name made only of spaces counts as absent; any other name is returned untrimmed.
    if (!activeCashier_ || activeCashier_->nom.trimmed().isEmpty())
        return kUnidentifiedCashier;
    return activeCashier_->nom;
}

QString ActivityClosurePageState::activeCashierMatricule() const
{
    if (!activeCashier_ || activeCashier_->id.isEmpty())
        return QStringLiteral("—");
    return activeCashier_->id;
}

ClosureRecap ActivityClosurePageState::recap() const
{
    ClosureRecap recap;
    double countedTotal = 0;
    int countedCashiers = 0;
    for (const ActivityCashierSummary& summary : summaries_) {
        // Only cashiers with a saved count add to countedTotal. For example, counts of 5000 and
        // none give countedTotal 5000 and countedCashiers 1.
        if (summary.especesComptees) {
            countedTotal += *summary.especesComptees;
            ++countedCashiers;
        }
        const bool shortfall = summary.statutCaisse == statut_caisse::manquant;
        // Only manquant and surplus statuses become gaps, and shortfall marks the manquant ones. A
        // missing ecartEspeces is shown as a signed zero.
        if (shortfall || summary.statutCaisse == statut_caisse::surplus) {
            recap.gaps.push_back({summary.caissierNom.isEmpty() ? QStringLiteral("Caissier") : summary.caissierNom,
                                  summary.statutCaisse, money(summary.ecartEspeces.value_or(0), true), shortfall});
        }
    }
    recap.turnover = money(figures_.chiffreAffaires);
    recap.countedTotal = money(countedTotal);
    // With two summaries, one of them counted, this reads "2 caissier(s) · 1 bilan(s)
    // enregistré(s)".
    recap.cashiersLine = QStringLiteral("%1 caissier(s) · %2 bilan(s) enregistré(s)")
                             .arg(summaries_.size())
                             .arg(countedCashiers);
    // Three gaps give "3 à vérifier".
    recap.gapsBadge = recap.gaps.empty() ? QStringLiteral("Aucun écart")
                                         : QStringLiteral("%1 à vérifier").arg(recap.gaps.size());
    return recap;
}

ActivityClosurePageState::SummaryView ActivityClosurePageState::summaryView(const ActivityCashierSummary& summary) const
{
    SummaryView view;
    view.name = summary.caissierNom.isEmpty() ? kUnidentifiedCashier : summary.caissierNom;
    view.status = summary.statutCaisse;
    // manquant is Negative, surplus and correct are Positive, and any other status, such as
    // nonControle, is Neutral.
    view.statusTone = summary.statutCaisse == statut_caisse::manquant ? Tone::Negative
                      : summary.statutCaisse == statut_caisse::surplus || summary.statutCaisse == statut_caisse::correct
                          ? Tone::Positive
                          : Tone::Neutral;
    view.salesLine = QStringLiteral("%1 ventes  •  Chiffre d’affaires : %2").arg(summary.nombreVentes).arg(money(summary.totalVentes));
    view.cashLabel = QStringLiteral("Espèces (%1 paiement(s))").arg(summary.nombrePaiementsEspeces);
    view.cash = money(summary.especesTheoriques);
    // The reference shows totalVentes, the figure the count is compared with.
    view.reference = money(summary.totalVentes);
    view.electronicLabel = QStringLiteral("Mobile Money / Carte (%1 paiement(s))").arg(summary.nombrePaiementsElectroniques);
    view.electronic = money(summary.totalElectronique);
    if (summary.especesComptees) {
        const double gap = count_difference::of(*summary.especesComptees, summary.totalVentes);
        view.counted = money(*summary.especesComptees);
        view.gap = money(gap, true);
        // Only a gap at or below -kJustificationThreshold is Negative; a smaller shortfall still
        // shows as Positive.
        view.gapTone = gap <= -count_difference::kJustificationThreshold ? Tone::Negative : Tone::Positive;
    } else {
        view.counted = QStringLiteral("Non renseigné");
        view.gap = QStringLiteral("À contrôler");
    }
    // A justification that is blank after trimming is left out.
    if (summary.justification && !summary.justification->trimmed().isEmpty())
        view.justification = *summary.justification;
    return view;
}

// --- Loading -------------------------------------------------------------------------------------

void ActivityClosurePageState::loadData()
{
    // changed() fires before the reads so the page can reflect loading_, and any earlier error is
    // cleared first.
    loading_ = true;
    loadError_.reset();
    emit changed();
    try {
        DBHelper& store = DBHelper::instance();
        std::optional<SqlRow> activity = store.getActivity(activityId_, userId_);
        // A missing activity, or one whose statut is not "ouverte", throws; the catch below turns
        // that into loadError_.
        if (!activity)
            throw AppError(QStringLiteral("Activité introuvable sur cet appareil."));
        if ((*activity)[QStringLiteral("statut")] != SqlValue(QStringLiteral("ouverte")))
            throw AppError(QStringLiteral("Cette activité est déjà clôturée."));
        ActivityFigures figures = store.getActivityFigures(activityId_, userId_);
        std::optional<ActiveCaissier> cashier = CaissierService::getActiveCaissier();
        std::vector<ActivityCashierSummary> summaries = store.getActivityCashierSummaries(activityId_, userId_);
        // The saved count is looked up only when the active cashier's id parses.
        std::optional<SqlRow> myRecord;
        if (const std::optional<qint64> myId = cashier ? parseIntegerText(cashier->id) : std::nullopt)
            myRecord = store.getCashierActivityClosure(activityId_, *myId, userId_);

        // The fields are assigned only after every read has succeeded, so a failure part-way keeps
        // the previous data.
        activity_ = std::move(*activity);
        figures_ = figures;
        activeCashier_ = std::move(cashier);
        summaries_ = std::move(summaries);
        myRecord_ = std::move(myRecord);
        const std::optional<double> saved =
            myRecord_ ? (*myRecord_)[QStringLiteral("especes_comptees")].number() : std::nullopt;
        // Reloading replaces the entered amount and justification with the saved record, dropping
        // unsaved edits; with no record, both become empty.
        amountText_ = saved ? activity_formats::plainNumberText(*saved) : QString();
        justificationText_ =
            myRecord_ ? (*myRecord_)[QStringLiteral("justification")].text().value_or(QString()) : QString();
        // Counts successful loads only; a failed load leaves the counter unchanged.
        ++loadGeneration_;
    } catch (const std::exception& error) {
        QString text = messageOf(error);
        // Only the first occurrence is removed, so "Exception: base verrouillée" becomes "base
        // verrouillée".
        static const QString kPrefix = QStringLiteral("Exception: ");
        if (const qsizetype at = text.indexOf(kPrefix); at >= 0)
            text.remove(at, kPrefix.size());
        loadError_ = text;
        console::line(QStringLiteral("❌ Clôture : chargement impossible : ") + text);
    }
    // Cleared whether the load succeeded or failed.
    loading_ = false;
    emit changed();
}

// --- Saving one's own count ----------------------------------------------------------------------

void ActivityClosurePageState::showMessage(const QString& text) const { ui::messages().showMessage(text); }

void ActivityClosurePageState::saveCashierCount()
{
    // Returns silently while another step runs.
    if (busy_ || loading_)
        return;
    // Also covers a missing active cashier, since mySummary is then null and the count is 0.
    if (currentCashierSalesCount() < 1) {
        showMessage(QStringLiteral("Aucune vente enregistrée pour ce caissier : aucun rapport individuel n’est nécessaire."));
        return;
    }
    const QString amountText = amountText_.trimmed();
    if (amountText.isEmpty()) {
        showMessage(QStringLiteral("Saisis les espèces comptées par ce caissier."));
        return;
    }
    const std::optional<double> amount = activity_formats::parseAmount(amountText);
    // Rejects negative amounts; 0 is accepted.
    if (!amount || !std::isfinite(*amount) || *amount < 0) {
        showMessage(QStringLiteral("Le montant compté doit être valide et positif ou nul."));
        return;
    }
    const QString justification = justificationText_.trimmed();
    // Expected 10000 and counted 9500 give needsJustification(-500); a justification is demanded
    // only when that returns true.
    if (count_difference::needsJustification(*amount - currentCashExpected()) && justification.isEmpty()) {
        showMessage(QStringLiteral("Une justification est obligatoire en cas de manque ou de surplus."));
        return;
    }

    // Set before writing, so setLastCashier and any other save or closure are refused until busy_
    // is cleared at the end.
    busy_ = true;
    emit changed();
    const std::optional<qint64> myId = activeCashierId();
    if (!myId) {
        showMessage(QStringLiteral("Identifiant du caissier invalide."));
    } else {
        bool saved = false;
        try {
            // Each save gets a new uuid, and an empty justification is passed as nullopt.
            DBHelper::instance().saveMyActivityCashierCount(
                activityId_, myId, myId, activeCashierName(), newUuid(), *amount,
                justification.isEmpty() ? std::nullopt : std::optional<QString>(justification), userId_);
            saved = true;
        } catch (const std::exception& error) {
            console::line(QStringLiteral("❌ Clôture : bilan non enregistré : ") + messageOf(error));
            showMessage(QStringLiteral("Impossible d’enregistrer le bilan : ") + messageOf(error));
        }
        if (saved) {
            // The reload refreshes myRecord_ and the summaries that refusalBeforeRecap compares
            // with the screen; it runs while busy_ is still true.
            loadData();
            showMessage(QStringLiteral("Bilan individuel enregistré. Tu peux le mettre à jour tant que l’activité reste "
                                       "ouverte. Les autres caissiers ne peuvent pas modifier ton bilan."));
        }
    }
    // Cleared on every path, after the reload.
    busy_ = false;
    emit changed();
}

// --- Final closure -------------------------------------------------------------------------------

std::optional<QString> ActivityClosurePageState::refusalBeforeRecap() const
{
    // The checks run in order and the first one that fails gives the message.
    if (!lastCashier_)
        return QStringLiteral("Confirme que tu es le dernier caissier avant la clôture définitive.");
    if (!activeCashier_ || activeCashier_->id.isEmpty())
        return QStringLiteral("Impossible d’identifier le caissier connecté.");
    if (!activeCashierId())
        return QStringLiteral("Identifiant du caissier connecté invalide.");

    // A cashier with no sales skips the check that the saved count matches the screen.
    if (currentCashierSalesCount() > 0) {
        // What was saved must be what the screen shows: an amount or a justification edited since the
        // last save would otherwise be lost without anyone noticing.
        const std::optional<double> saved =
            myRecord_ ? (*myRecord_)[QStringLiteral("especes_comptees")].number() : std::nullopt;
        const QString savedJustification =
            myRecord_ ? (*myRecord_)[QStringLiteral("justification")].text().value_or(QString()).trimmed() : QString();
        // Requires a non-empty field and a saved amount within kStatusTolerance of the entered
        // one, and the trimmed justifications must be equal; changing the justification by one
        // character without saving refuses the closure.
        const bool matches = !amountText_.trimmed().isEmpty() && saved
                             && std::abs(count_difference::of(*saved, counted())) <= count_difference::kStatusTolerance
                             && savedJustification == justificationText_.trimmed();
        if (!matches)
            return QStringLiteral("Enregistre ou mets à jour ton bilan individuel avant la clôture finale.");
    }

    QStringList missing;
    for (const ActivityCashierSummary& summary : summaries_) {
        // Any cashier whose status is still nonControle blocks the closure; an unnamed one appears
        // as "Caissier".
        if (summary.statutCaisse == statut_caisse::nonControle)
            missing.append(summary.caissierNom.isEmpty() ? QStringLiteral("Caissier") : summary.caissierNom);
    }
    if (!missing.isEmpty())
        return QStringLiteral("Clôture impossible : bilans manquants pour ") + missing.join(QStringLiteral(", "))
               + QStringLiteral(".");
    return std::nullopt;
}

QCoro::Task<void> ActivityClosurePageState::confirmAndClose()
{
    // recapShown_ is set before the dialog wait, so a second tap while the recap is open returns
    // here.
    if (busy_ || loading_ || recapShown_)
        co_return;
    // Detects the state being destroyed during a wait; once it is gone, no member may be touched.
    QPointer<ActivityClosurePageState> self(this);
    try {
        // Emitted first, before any check reads the entered texts.
        emit focusReleaseRequested();
        if (const std::optional<QString> refusal = refusalBeforeRecap()) {
            showMessage(*refusal);
            co_return;
        }
        OverlayOptions options;
        // The recap cannot be dismissed, so its answer comes from its own buttons.
        options.dismissible = false;
        recapShown_ = true;
        const QVariant answer = co_await ui::dialogs().showDialog(createClosureRecapView(recap()), options);
        if (!self)
            co_return;
        recapShown_ = false;
        // Any answer other than true ends the step with nothing written.
        if (answer != QVariant(true))
            co_return;
        co_await closeAfterRecap();
    } catch (const std::exception& error) {
        // Nothing may leave a task started from a button.
        console::line(QStringLiteral("❌ Clôture : ") + messageOf(error));
        // Resets the flags only if the state still exists.
        if (self) {
            busy_ = false;
            recapShown_ = false;
            emit changed();
            showMessage(QStringLiteral("Erreur pendant la clôture : ") + messageOf(error));
        }
    }
}

QCoro::Task<void> ActivityClosurePageState::closeAfterRecap()
{
    // On success busy_ stays true through closed(), so no second closure or save can start.
    QPointer<ActivityClosurePageState> self(this);
    busy_ = true;
    emit changed();
    QString newActivityId;
    try {
        // Checked after the dialog wait, because the session may have changed in the meantime.
        if (!sessionIsStill(userId_))
            throw AppError(QStringLiteral("La session a changé : reconnectez-vous pour clôturer cette activité."));
        DBHelper& store = DBHelper::instance();
        // The old activity is closed before the next is opened; the new id is the id column of the
        // row ensureOpenActivity returns.
        store.closeActivity(activityId_);
        newActivityId = sales_sql::textOf(store.ensureOpenActivity(userId_, newUuid())[QStringLiteral("id")]);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Clôture : ") + messageOf(error));
        busy_ = false;
        emit changed();
        showMessage(QStringLiteral("Erreur pendant la clôture : ") + messageOf(error));
        co_return;
    }
    // Printing comes after the database writes, so a failed print only changes the message and the
    // closure stands.
    const bool printed = co_await printActivityReport();
    // If the state was destroyed during printing, neither the message nor closed() is sent.
    if (!self)
        co_return;
    showMessage(printed ? QStringLiteral("Activité clôturée et rapport imprimé. Une nouvelle activité est ouverte.")
                        : QStringLiteral("Activité clôturée. Rapport non imprimé (imprimante indisponible). "
                                         "Une nouvelle activité est ouverte."));
    emit closed(newActivityId);
}

// --- The activity report -------------------------------------------------------------------------

std::optional<ActivityClosurePageState::ReportJob> ActivityClosurePageState::composeReportJob() const
{
    // With no printer configured there is no job, and printActivityReport returns false without
    // logging.
    if (!PrinterService::isPrinterConfigured())
        return std::nullopt;
    const PreferencesStore& preferences = platform::preferences();
    activity_report::Inputs inputs;
    inputs.companyName = preferences.getString(QStringLiteral("company_name"));
    inputs.companyAddress = preferences.getString(QStringLiteral("company_address"));
    inputs.phone = preferences.getString(QStringLiteral("phone"));
    // Product quantities are read from the database now; the rest comes from the loaded state.
    inputs.products = DBHelper::instance().getActivityProductQuantities(activityId_, userId_);
    inputs.dateDebut = activity_[QStringLiteral("date_debut")].text();
    inputs.closedAt = platform::clock().now();
    inputs.currencyLabel = currency();
    inputs.figures = figures_;
    inputs.summaries = summaries_;
    ReportJob job;
    job.text = activity_report::compose(inputs);
    const QString logoPath = preferences.getString(QStringLiteral("company_logo")).value_or(QString());
    // A logo is attached only when its preference is non-empty, and its width is read at the same
    // moment.
    if (!logoPath.isEmpty()) {
        job.logoPath = logoPath;
        job.logoWidth = PrinterService::getLogoWidthPx();
    }
    return job;
}

// Composed from what the screen holds before the first wait; printed after.
QCoro::Task<bool> ActivityClosurePageState::printActivityReport()
{
    // Errors from composing and from printing are both logged and turned into false; nothing is
    // thrown from here.
    std::optional<ReportJob> job;
    QString failure;
    try {
        // Composed before the first co_await, while the state certainly exists; printReport then
        // owns the job by value.
        job = composeReportJob();
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    if (!failure.isEmpty()) {
        console::line(QStringLiteral("Erreur impression rapport activité : ") + failure);
        co_return false;
    }
    if (!job)
        co_return false;
    try {
        co_await printReport(std::move(*job));
    } catch (const std::exception& error) {
        failure = messageOf(error);
    }
    if (!failure.isEmpty()) {
        console::line(QStringLiteral("Erreur impression rapport activité : ") + failure);
        co_return false;
    }
    co_return true;
}
