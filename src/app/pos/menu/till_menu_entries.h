#pragma once
// The entries of the till's menu, top to bottom:
//   "Ventes du jour"; "Historique des activités" (teal) and "Clôturer l’activité" (orange), both only
//   in manual activity mode; "Rapport situation"; "Paramètres"; the "Mode commande" switch; "À propos".
// "Déconnexion" is the drawer's own.

#include "pos/menu/till_drawer.h"

#include <functional>
#include <vector>

class POSHomePage;
class QWidget;

// An entry that opens the screen `makeScreen` builds, over the till.
TillMenuEntry screenEntry(const QString& objectName, const QString& icon, const QString& label, TillMenuEntry::Tint tint,
                          std::function<QWidget*()> makeScreen);

std::vector<TillMenuEntry> tillMenuEntries(POSHomePage& page);
