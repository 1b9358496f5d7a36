#pragma once
// The recap the last cashier sees before closing an activity for good ("Clôture finale"): the
// activity's turnover, the total counted in hand, how many cashiers counted, and each cashier whose
// count is off. Only "Clôturer l’activité" confirms; the close button and "Vérifier encore" do not.

#include <QString>

#include <vector>

class QWidget;

struct ClosureRecap {
    struct Gap {
        QString name;
        QString status;     // "MANQUANT" or "SURPLUS"
        QString difference; // signed, "+" in front of a surplus
        bool shortfall = false;
    };

    QString turnover;
    QString countedTotal;
    QString cashiersLine;   // "2 caissier(s) · 1 bilan(s) enregistré(s)"
    QString gapsBadge;      // "1 à vérifier", or "Aucun écart"
    std::vector<Gap> gaps;
};

// The dialog's content. Its buttons close the dialog that shows it with true (close the activity) or
// false.
QWidget* createClosureRecapView(const ClosureRecap& recap);
