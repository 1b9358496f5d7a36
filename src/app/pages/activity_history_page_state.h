#pragma once
// What the activity history screen shows: the merchant's closed activities from the local store (so it
// works without connection), newest closed first, each with its turnover, the amount its cashiers
// counted, its number of count records and whether it reached the back office. Nothing here writes.
//
// Every closed activity is loaded: a merchant looks back further than ten shifts. The list shows the
// latest ten and a toggle shows them all.
//
// The details sheet's content is built by the screen: the state hands the details to the factory it
// was given and shows the result through the dialog host.

#include "database/activity_records.h"
#include "pages/activity_details.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

class ActivityHistoryPageState : public QObject {
    Q_OBJECT
public:
    static constexpr int kCollapsedCount = 10;

    struct Figures {
        double chiffreAffaires = 0;
        double counted = 0;       // the counts' sum, or the activity's stored total without counts
        qint64 reportCount = 0;
        bool synced = false;      // "synced" reads as exactly 1
    };

    // Builds the content of the details sheet.
    using DetailsViewFactory = std::function<QWidget*(const ActivityDetails& details)>;

    ActivityHistoryPageState(qint64 userId, QString currency, DetailsViewFactory detailsView,
                             QObject* parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::optional<QString>& error() const { return error_; }
    const std::vector<ClosedActivity>& activities() const { return activities_; }
    Figures figuresOf(const ClosedActivity& activity) const;

    // The toggle below the cards, shown only with more than ten activities.
    bool showsToggle() const { return activities_.size() > kCollapsedCount; }
    bool isExpanded() const { return expanded_; }
    int visibleCount() const;
    void toggleExpanded();

    QString money(double amount) const;
    // The activity's start as "12/03/2025 à 18:40", or "Date inconnue".
    QString dateOf(const ClosedActivity& activity) const;
    ActivityDetails details(const ClosedActivity& activity) const;

    void load();
    // The details sheet of the activity at `index` in the list. Never raises.
    QCoro::Task<void> showDetails(int index);

signals:
    void changed();

private:
    const qint64 userId_;
    const QString currency_;
    const DetailsViewFactory detailsView_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::vector<ClosedActivity> activities_;
    bool expanded_ = false;
};
