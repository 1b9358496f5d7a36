#pragma once
// Records the activity ledger hands to its callers beyond plain rows: a closed activity waiting for
// upload with its cashier counts, and one cashier's figures for the closure screen and report.

#include "platform/sql_value.h"

#include <QString>

#include <optional>

// A closed activity still to upload: the activity row and its count rows, exactly as stored, so the
// upload sends them untouched.
struct UnsyncedActivity {
    SqlRow activite;
    SqlRows clotures;

    // {"activite": {...}, "clotures": [{...}, ...]}, one element of the upload's "data".
    nlohmann::ordered_json toJson() const;
};

// The count status of a cashier: nothing counted yet, or the live difference between what was counted
// and the cashier's current turnover, with a tolerance of 0.009.
namespace statut_caisse {
inline const QString nonControle = QStringLiteral("NON CONTRÔLÉ");
inline const QString manquant = QStringLiteral("MANQUANT");
inline const QString surplus = QStringLiteral("SURPLUS");
inline const QString correct = QStringLiteral("CORRECT");
} // namespace statut_caisse

// One cashier's completed sales in an activity, with their saved count when there is one. Sales made
// without a cashier form one summary with no id, named "Caissier non identifié".
struct ActivityCashierSummary {
    std::optional<qint64> caissierId;
    QString caissierNom;
    qint64 nombreVentes = 0;
    double totalVentes = 0;
    double especesTheoriques = 0;  // the cash part of the turnover
    double totalElectronique = 0;  // Mobile Money, card and the like
    qint64 nombrePaiementsEspeces = 0;
    qint64 nombrePaiementsElectroniques = 0;

    // From the saved count; none when the cashier has not counted.
    std::optional<double> especesComptees;
    // Counted minus the current turnover (not the difference saved with the count, so sales made
    // after the count show up).
    std::optional<double> ecartEspeces;
    std::optional<QString> justification;
    QString statutCaisse = statut_caisse::nonControle;
};

// The whole activity as the closure screen shows it: its completed sales, by payment mode, and the
// articles they sold. The payment rows use the closure's own spellings, untrimmed, so a mode such as
// "electronic" or "mobile-money" counts in neither row.
struct ActivityFigures {
    qint64 nombreVentes = 0;
    double chiffreAffaires = 0;
    qint64 nombreEspeces = 0;
    double totalEspeces = 0;
    qint64 nombreCarte = 0;
    double totalCarte = 0;
    qint64 articlesVendus = 0;
};

// A product sold in an activity and the quantity sold, as summed by the store (a number or, from an
// odd row, a text or null).
struct ActivityProductQuantity {
    QString nom;
    SqlValue quantite;
};

// A closed activity on the history screen: the row, the turnover of all its sales (cancelled ones
// included) and its count records, oldest count first.
struct ClosedActivity {
    SqlRow activite;
    double chiffreAffaires = 0;
    SqlRows clotures;
};
