/*
 * Holds and derives everything the activity history screen shows. load() reads the user's closed
 * activities from the store into activities_, and each step emits changed() so the screen redraws
 * from the getters. figuresOf() and details() turn one activity's stored columns into card figures
 * or into the text of the details sheet, formatted through activity_formats with the screen's
 * currency. The collapsed/expanded flag only limits how many of the loaded activities
 * visibleCount() reports. showDetails() builds the sheet's widget with the factory it was given
 * and awaits the dialog host.
 */
#include "pages/activity_history_page_state.h"

#include "database/db_helper.h"
#include "models/count_difference.h"
#include "pages/activity_formats.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/ui_services.h"

#include <QPointer>

#include <cmath>

namespace {

// A missing or non-text value reads as an empty string, which the callers treat as absent.
QString textOf(const SqlRow& row, const QString& column) { return row[column].text().value_or(QString()); }

} // namespace

ActivityHistoryPageState::ActivityHistoryPageState(qint64 userId, QString currency, DetailsViewFactory detailsView,
                                                   QObject* parent)
    : QObject(parent), userId_(userId), currency_(std::move(currency)), detailsView_(std::move(detailsView))
{
}

ActivityHistoryPageState::Figures ActivityHistoryPageState::figuresOf(const ClosedActivity& activity) const
{
    using activity_formats::numberOf;
    // counted has two sources: with count records it is the sum of their especes_comptees, e.g.
    // records of 50000 and 30000 give 80000; with no record it falls back to the activity's own
    // montant_compte.
    Figures figures;
    figures.chiffreAffaires = activity.chiffreAffaires;
    figures.reportCount = static_cast<qint64>(activity.clotures.size());
    if (activity.clotures.empty()) {
        figures.counted = numberOf(activity.activite[QStringLiteral("montant_compte")]);
    } else {
        for (const SqlRow& record : activity.clotures)
            figures.counted += numberOf(record[QStringLiteral("especes_comptees")]);
    }
    // Only a value equal to exactly 1 counts as synced; 0, 2 or any other number reads as not
    // synced.
    figures.synced = numberOf(activity.activite[QStringLiteral("synced")]) == 1;
    return figures;
}

int ActivityHistoryPageState::visibleCount() const
{
    const int all = static_cast<int>(activities_.size());
    // Example: 14 activities give 10 collapsed and 14 expanded; 4 activities give 4 either way.
    return expanded_ ? all : std::min(all, kCollapsedCount);
}

void ActivityHistoryPageState::toggleExpanded()
{
    // changed() makes the screen redraw with the new visibleCount().
    expanded_ = !expanded_;
    emit changed();
}

QString ActivityHistoryPageState::money(double amount) const { return activity_formats::historyMoney(amount, currency_); }

QString ActivityHistoryPageState::dateOf(const ClosedActivity& activity) const
{
    return activity_formats::historyDate(activity.activite[QStringLiteral("date_debut")].text());
}

ActivityDetails ActivityHistoryPageState::details(const ClosedActivity& activity) const
{
    using activity_formats::numberOf;
    // The sheet reuses figuresOf, so its turnover and counted total match the activity's card.
    const Figures figures = figuresOf(activity);
    ActivityDetails details;
    details.date = dateOf(activity);
    details.turnover = money(figures.chiffreAffaires);
    details.counted = money(figures.counted);
    // One entry per count record, in the order they were loaded; an activity without records gets
    // an empty list.
    for (const SqlRow& record : activity.clotures) {
        // The difference as stored with the count, judged on its decimal value.
        const double gap = count_difference::rounded(numberOf(record[QStringLiteral("ecart_especes")]));
        ActivityDetails::Record shown;
        const QString name = textOf(record, QStringLiteral("caissier_nom"));
        shown.name = name.isEmpty() ? QStringLiteral("Caissier") : name;
        // The status applies the threshold in both directions, so a gap strictly between minus and
        // plus the threshold is CORRECT. The gap label below looks only at the sign, so a small
        // negative gap reads CORRECT with the label Manque, and a zero gap reads Surplus.
        shown.status = gap >= count_difference::kJustificationThreshold      ? QStringLiteral("SURPLUS")
                       : gap <= -count_difference::kJustificationThreshold ? QStringLiteral("MANQUANT")
                                                                            : QStringLiteral("CORRECT");
        shown.turnover = money(numberOf(record[QStringLiteral("total_ventes")]));
        shown.expected = money(numberOf(record[QStringLiteral("especes_theoriques")]));
        shown.counted = money(numberOf(record[QStringLiteral("especes_comptees")]));
        shown.gapLabel = gap >= 0 ? QStringLiteral("Surplus") : QStringLiteral("Manque");
        // The amount is shown without its sign; the label carries the direction.
        shown.gapAmount = money(std::abs(gap));
        const QString justification = textOf(record, QStringLiteral("justification"));
        // A blank or whitespace-only justification stays unset; a kept one is stored untrimmed.
        if (!justification.trimmed().isEmpty())
            shown.justification = justification;
        details.records.push_back(std::move(shown));
    }
    return details;
}

void ActivityHistoryPageState::load()
{
    // The loading flag is set, the old error is cleared and changed() is emitted before the read,
    // which is a plain blocking call on this thread.
    loading_ = true;
    error_.reset();
    emit changed();
    try {
        // If the read throws, this assignment never happens, so activities_ keeps whatever an
        // earlier load put there, shown alongside the new error.
        activities_ = DBHelper::instance().getClosedActivities(userId_);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Historique des activités : ") + messageOf(error));
        error_ = QStringLiteral("Impossible de charger l’historique : ") + messageOf(error);
    }
    // Reached on both paths, so the screen always leaves the loading state.
    loading_ = false;
    emit changed();
}

QCoro::Task<void> ActivityHistoryPageState::showDetails(int index)
{
    // An index outside the loaded list returns without showing anything.
    if (index < 0 || index >= static_cast<int>(activities_.size()))
        co_return;
    try {
        co_await ui::dialogs().showBottomSheet(detailsView_(details(activities_[static_cast<size_t>(index)])),
                                               0.84);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ Historique des activités : ") + messageOf(error));
    }
}
