#pragma once
// What the details sheet of a closed activity shows on the history screen ("Rapport de l’activité"):
// its turnover, the sum the cashiers counted, and each cashier's count record in the order they were
// saved, all as the texts shown.

#include <QString>

#include <vector>

struct ActivityDetails {
    struct Record {
        QString name;
        QString status;          // "SURPLUS", "MANQUANT" or "CORRECT"
        QString turnover;
        QString expected;
        QString counted;
        QString gapLabel;        // "Surplus" or "Manque"
        QString gapAmount;       // the size of the gap
        QString justification;   // empty when blank
    };

    QString date;
    QString turnover;
    QString counted;
    std::vector<Record> records;
};
