/*
 * Assembles the till menu's entries from the home page's state. screenEntry wraps a page factory
 * so that each opening pushes a newly built page onto the navigator. tillMenuEntries reads the
 * activity mode and the user id once, when it is called, so the list matches the state at that
 * moment. The closure entry does not push a page directly: it starts the state's
 * closeActivityFromMenu task and hands it openActivityClosure as the way to show the closure
 * screen.
 */
#include "pos/menu/till_menu_entries.h"

#include "pages/activity_closure_page.h"
#include "pages/activity_history_page.h"
#include "pages/apropos.h"
#include "pages/reports/report_page.h"
#include "pages/reports/today_sales_page.h"
#include "pages/settings/printer_settings_page.h"
#include "pos/pos_home_page.h"
#include "pos/pos_home_state.h"
#include "ui/safe_slot.h"
#include "ui/ui_services.h"

#include <QVariant>

TillMenuEntry screenEntry(const QString& objectName, const QString& icon, const QString& label, TillMenuEntry::Tint tint,
                          std::function<QWidget*()> makeScreen)
{
    // makeScreen runs at every opening, not once, so each tap pushes a new page.
    return {TillMenuEntry::Kind::Screen, objectName, icon, label, tint,
            [makeScreen = std::move(makeScreen)] { ui::navigator().push(makeScreen()); }};
}

namespace {

// The closure screen over the till; ends with the id of the activity it opened, or nothing when the
// cashier left it without closing.
QCoro::Task<std::optional<QString>> openActivityClosure(qint64 userId, QString activityId, QString currency)
{
    // The closure page is awaited until it ends with its result.
    const QVariant next = co_await ui::navigator().pushForResult(new ActivityClosurePage(userId, activityId, currency));
    // Only a non-empty string counts as an activity id. A null result, a value of any other type
    // or an empty string all give nullopt.
    if (next.typeId() != QMetaType::QString || next.toString().isEmpty())
        co_return std::nullopt;
    co_return next.toString();
}

} // namespace

std::vector<TillMenuEntry> tillMenuEntries(POSHomePage& page)
{
    POSHomePageState& state = page.state();
    // The mode is read now, so a later change of mode needs a new list.
    const bool manualActivities = state.activityMode() == POSHomePageState::kManualMode;

    std::vector<TillMenuEntry> entries;
    entries.push_back(screenEntry(QStringLiteral("todaySalesEntry"), QStringLiteral("today"), QStringLiteral("Ventes du jour"),
                                  TillMenuEntry::Tint::White, [] { return new TodaySalesPage; }));
    // Both activity entries need manual mode and a known user id; if either is missing, both are
    // left out.
    if (manualActivities && state.userId()) {
        const qint64 userId = *state.userId();
        entries.push_back(screenEntry(QStringLiteral("activityHistoryEntry"), QStringLiteral("history"),
                                      QStringLiteral("Historique des activités"), TillMenuEntry::Tint::Teal,
                                      [&state, userId] { return new ActivityHistoryPage(userId, state.mainCurrency()); }));
        entries.push_back({TillMenuEntry::Kind::Screen, QStringLiteral("closeActivityEntry"), QStringLiteral("lock_clock"),
                           QStringLiteral("Clôturer l’activité"), TillMenuEntry::Tint::Orange, [&state] {
                               // The closure task is started without being awaited, and the label
                               // names it for startSafely.
                               ui::startSafely(state.closeActivityFromMenu(openActivityClosure),
                                               QStringLiteral("Clôture de l'activité"));
                           }});
    }
    entries.push_back(screenEntry(QStringLiteral("reportEntry"), QStringLiteral("assessment"), QStringLiteral("Rapport situation"),
                                  TillMenuEntry::Tint::White, [] { return new ReportPage; }));
    entries.push_back(screenEntry(QStringLiteral("settingsEntry"), QStringLiteral("settings"), QStringLiteral("Paramètres"),
                                  TillMenuEntry::Tint::White, [] { return new PrinterSettingsPage; }));
    // The switch entry sits between "Paramètres" and "À propos"; the drawer turns it into the
    // tables-mode row.
    entries.push_back(TillMenuEntry::tablesModeSwitch());
    entries.push_back(screenEntry(QStringLiteral("aboutEntry"), QStringLiteral("info"), QStringLiteral("À propos"),
                                  TillMenuEntry::Tint::White, [] { return new AboutPage; }));
    return entries;
}
