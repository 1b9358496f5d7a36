#pragma once
// Which sales a report asks the back office about. In activity mode "manuel" the reports cover the
// till's open activity only; in any other mode ("automatique" when the preference is absent) there is
// no activity filter. When a cashier is active, the reports cover that cashier only.
//
// The scope is read afresh for every request: a cashier change or a new activity applies at once.

#include "services/caissier_service.h"

#include <QString>

#include <optional>

struct ReportScope {
    static inline const QString kModeKey = QStringLiteral("mode_activite");
    static inline const QString kManualMode = QStringLiteral("manuel");
    static inline const QString kAutomaticMode = QStringLiteral("automatique");

    QString mode;                         // "mode_activite", "automatique" when absent
    std::optional<qint64> userId;
    std::optional<QString> activityId;    // the open activity, read in manual mode only
    std::optional<ActiveCaissier> caissier;

    // Mode, user id and active cashier; the activity is not read.
    static ReportScope current();

    bool isManual() const { return mode == kManualMode; }
    // Reads the open activity of the user into activityId (an activity without an id counts as none).
    // Needs the user id; the merchant's database must be open.
    void readOpenActivity();

    // "?activity_id=A&caissier_id=C", percent-encoded: the activity when known, the cashier when one
    // with an id is active; empty when neither.
    QString query() const;

    // Diagnostic-log pieces: the cashier's name or "AUCUN", the activity id or `noActivity`.
    QString cashierNameOrNone() const;
    QString activityOr(const QString& noActivity) const;
};
