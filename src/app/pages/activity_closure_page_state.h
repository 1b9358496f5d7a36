#pragma once
// What the activity closure screen shows and does. In activity mode "manuel" each cashier who sold
// counts what they took in (cash plus Mobile Money/card) and saves their own count, as often as they
// like while the activity is open; the last cashier then closes the activity for good: a recap of
// every cashier, the store closes the activity and opens the next one, and the activity report prints.
//
// The screen never edits another cashier's count, and compares a cashier's count with their whole
// turnover, never with cash alone. Every refusal is a message bar; nothing is saved then.

#include "database/activity_records.h"
#include "pages/activity_closure_recap.h"
#include "pages/tone.h"
#include "services/caissier_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class ActivityClosurePageState : public QObject {
    Q_OBJECT
public:
    // The counting result: blue while nothing is typed or the count is balanced, green for a
    // surplus, red for a shortfall.
    struct CountResult {
        QString status;   // "À calculer", "Caisse équilibrée", "Excédent de caisse", "Déficit de caisse"
        QString value;    // "—" while the field is empty, else the signed difference
        Tone tone = Tone::Info;
    };

    // One cashier's card in "BILAN INDIVIDUEL PAR CAISSIER".
    struct SummaryView {
        QString name;
        QString status;
        Tone statusTone = Tone::Neutral;  // red "MANQUANT", green "SURPLUS" and "CORRECT", grey otherwise
        QString salesLine;
        QString cashLabel;
        QString cash;
        QString reference;
        QString electronicLabel;
        QString electronic;
        QString counted;                  // "Non renseigné" before the cashier counts
        QString gap;                      // "À contrôler" before the cashier counts
        Tone gapTone = Tone::Neutral;     // red from −0.01 down, green otherwise
        QString justification;            // empty when blank
    };

    ActivityClosurePageState(qint64 userId, QString activityId, QString currency, QObject* parent = nullptr);

    qint64 userId() const { return userId_; }
    const QString& activityId() const { return activityId_; }

    bool isLoading() const { return loading_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    bool isBusy() const { return busy_; }
    bool isLastCashier() const { return lastCashier_; }
    const QString& amountText() const { return amountText_; }
    const QString& justificationText() const { return justificationText_; }

    const SqlRow& activity() const { return activity_; }
    const std::optional<ActiveCaissier>& activeCashier() const { return activeCashier_; }
    const std::vector<ActivityCashierSummary>& summaries() const { return summaries_; }
    const ActivityFigures& figures() const { return figures_; }

    // Every change of the amount redraws the screen (the result box follows it).
    void setAmountText(const QString& text);
    void setJustificationText(const QString& text);
    // The confirmation box; it does not change while busy.
    void setLastCashier(bool checked);

    // --- Derived values, recomputed at every redraw ----------------------------------------------

    // The active cashier's own summary: the one whose id is the active cashier's id.
    const ActivityCashierSummary* mySummary() const;
    qint64 currentCashierSalesCount() const;
    // The reference amount: the active cashier's whole turnover in the activity.
    double currentCashExpected() const;
    // The amount field as a number; 0 when it cannot be read.
    double counted() const;
    double difference() const;
    CountResult countResult() const;
    // "USD" or "FC".
    QString currency() const;
    QString money(double amount, bool withPlusSign = false) const;

    // The activity's start and the current time as "12/03/2025 à 18:40".
    QString startText() const;
    QString closingText() const;
    QString activeCashierName() const;      // "Caissier non identifié" when none or blank
    QString activeCashierMatricule() const; // the id, or "—"
    ClosureRecap recap() const;
    SummaryView summaryView(const ActivityCashierSummary& summary) const;
    // Grows at each successful load: the screen rebuilds the cashier cards only then.
    int loadGeneration() const { return loadGeneration_; }

    // --- Operations --------------------------------------------------------------------------------

    // Reads the activity, its figures, the cashiers' summaries and the active cashier's own count.
    // A failure becomes the load error shown in place of the content.
    void loadData();
    // Saves the active cashier's own count, then loads again.
    void saveCashierCount();
    // The final closure: checks, recap dialog, closure, next activity, report. Never raises.
    QCoro::Task<void> confirmAndClose();
    // Prints the activity report from the figures on screen; true when it reached the printer.
    // Never raises: a failure is a console line and false.
    QCoro::Task<bool> printActivityReport();

    // What the report needs, taken from the screen before any wait.
    struct ReportJob {
        QString text;
        QString logoPath;
        int logoWidth = 0;
    };

signals:
    void changed();
    // The closure takes the keyboard focus away from the fields before checking them.
    void focusReleaseRequested();
    // The activity is closed; the screen closes with the id of the activity opened after it.
    void closed(const QString& newActivityId);

private:
    void showMessage(const QString& text) const;
    // Nothing when no printer is chosen; raises when the store cannot be read.
    std::optional<ReportJob> composeReportJob() const;
    std::optional<qint64> activeCashierId() const;
    std::optional<QString> refusalBeforeRecap() const;
    QCoro::Task<void> closeAfterRecap();

    const qint64 userId_;
    const QString activityId_;
    const QString currencyCode_;

    bool loading_ = true;
    std::optional<QString> loadError_;
    bool busy_ = false;
    bool recapShown_ = false; // one recap at a time
    bool lastCashier_ = false;
    QString amountText_;
    QString justificationText_;

    SqlRow activity_;
    std::optional<ActiveCaissier> activeCashier_;
    std::vector<ActivityCashierSummary> summaries_;
    ActivityFigures figures_;
    std::optional<SqlRow> myRecord_;
    int loadGeneration_ = 0;
};
