/*
 * Builds a report scope from the preferences store and the active cashier, adds the open activity
 * from the merchant's database on demand, and turns the result into a query string and
 * diagnostic-log text.
 */
#include "services/report_scope.h"

#include "database/db_helper.h"
#include "platform/platform.h"
#include "platform/session.h"

#include <QStringList>
#include <QUrl>

ReportScope ReportScope::current()
{
    PreferencesStore& preferences = platform::preferences();
    ReportScope scope;
    scope.mode = preferences.getString(kModeKey).value_or(kAutomaticMode);
    scope.userId = preferences.getInt(session::kUserIdKey);
    scope.caissier = CaissierService::getActiveCaissier();
    return scope;
}

void ReportScope::readOpenActivity()
{
    // Cleared first, so a later call with no user or no open activity keeps no stale id from an
    // earlier read.
    activityId.reset();
    if (!userId)
        return;
    const std::optional<SqlRow> open = DBHelper::instance().getOpenActivity(*userId);
    if (!open)
        return;
    const SqlValue& id = (*open)[QStringLiteral("id")];
    QString text = id.text().value_or(QString());
    // The id column may hold text or an integer. An integer 42 becomes "42", and a null or empty
    // value leaves activityId unset.
    if (id.isInteger())
        text = QString::number(*id.integer());
    if (!text.isEmpty())
        activityId = text;
}

QString ReportScope::query() const
{
    QStringList parameters;
    const auto add = [&parameters](const char* name, const QString& value) {
        parameters.append(QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    if (activityId)
        add("activity_id", *activityId);
    if (caissier && !caissier->id.isEmpty())
        add("caissier_id", caissier->id);
    // Example: activity 42 and cashier "c 1" give "?activity_id=42&caissier_id=c%201".
    return parameters.isEmpty() ? QString() : QLatin1Char('?') + parameters.join(QLatin1Char('&'));
}

QString ReportScope::cashierNameOrNone() const
{
    return caissier ? caissier->nom : QStringLiteral("AUCUN");
}

QString ReportScope::activityOr(const QString& noActivity) const
{
    return activityId ? *activityId : noActivity;
}
