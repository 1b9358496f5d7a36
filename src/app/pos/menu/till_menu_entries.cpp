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

std::vector<TillMenuEntry> tillMenuEntries(POSHomePage&)
{
    // Each line below is one entry, in menu order; the screens of the others come later, for instance:
    //   entries.push_back(screenEntry("todaySalesEntry", "today", "Ventes du jour", TillMenuEntry::Tint::White,
    //                                 [] { return new TodaySalesPage; }));
    std::vector<TillMenuEntry> entries;
    entries.push_back(TillMenuEntry::tablesModeSwitch());
    return entries;
}
