#include "pos/menu/till_menu_entries.h"

#include "pos/pos_home_page.h"
#include "pos/pos_home_state.h"
#include "ui/ui_services.h"

TillMenuEntry screenEntry(const QString& objectName, const QString& icon, const QString& label, TillMenuEntry::Tint tint,
                          std::function<QWidget*()> makeScreen)
{
    return {TillMenuEntry::Kind::Screen, objectName, icon, label, tint,
            [makeScreen = std::move(makeScreen)] { ui::navigator().push(makeScreen()); }};
}

std::vector<TillMenuEntry> tillMenuEntries(POSHomePage& page)
{
    POSHomePageState& state = page.state();
    const bool manualActivities = state.activityMode() == POSHomePageState::kManualMode;
    (void)manualActivities; // read by the two activity entries once their screens exist

    // One line per entry, in menu order. An entry whose screen is not built yet stays commented out at
    // its place, with the line that adds it.
    std::vector<TillMenuEntry> entries;
    // entries.push_back(screenEntry("todaySalesEntry", "today", "Ventes du jour", TillMenuEntry::Tint::White,
    //                               [] { return new TodaySalesPage; }));
    // if (manualActivities && state.userId())
    //     entries.push_back(screenEntry("activityHistoryEntry", "history", "Historique des activités",
    //                                   TillMenuEntry::Tint::Teal, [&state] {
    //                                       return new ActivityHistoryPage(*state.userId(), state.mainCurrency()); }));
    // if (manualActivities)
    //     entries.push_back({TillMenuEntry::Kind::Screen, "closeActivityEntry", "lock_clock", "Clôturer l’activité",
    //                        TillMenuEntry::Tint::Orange, [&state] { state.closeActivityFromMenu(openActivityClosure); }});
    //   (openActivityClosure pushes ActivityClosurePage(userId, activityId, currency) and ends with the id
    //    of the activity it opened, or nothing: POSHomePageState::ClosureScreen.)
    // entries.push_back(screenEntry("reportEntry", "assessment", "Rapport situation", TillMenuEntry::Tint::White,
    //                               [] { return new ReportPage; }));
    // entries.push_back(screenEntry("settingsEntry", "settings", "Paramètres", TillMenuEntry::Tint::White,
    //                               [] { return new PrinterSettingsPage; }));
    entries.push_back(TillMenuEntry::tablesModeSwitch());
    // entries.push_back(screenEntry("aboutEntry", "info", "À propos", TillMenuEntry::Tint::White,
    //                               [] { return new AboutPage; }));
    return entries;
}
