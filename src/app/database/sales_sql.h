#pragma once
// SQL fragments shared by the sales store and the activity ledger, so every figure of an activity
// reads a sale the same way. They name the columns of `ventes` without a table alias.

#include "platform/sql_value.h"

#include <QString>

namespace sales_sql {

// What a sale brought in: its total including VAT when VAT applied, else its total.
inline const QString amount = QStringLiteral(
    "(CASE WHEN tva_enabled = 1 THEN COALESCE(total_ttc, total, 0) ELSE COALESCE(total, 0) END)");

// Only completed sales count; a sale without status is completed.
inline const QString isCompleted = QStringLiteral("LOWER(COALESCE(status, 'completed')) = 'completed'");

// The spellings of electronic payment modes the till and the back office have used.
inline const QString electronicModes = QStringLiteral(
    "('electronique', 'electronic', 'card', 'carte', 'carte bancaire', 'mobile_money', 'mobile money', "
    "'mobile-money', 'mpesa', 'airtel money', 'orange money')");
inline const QString isElectronic =
    QStringLiteral("LOWER(TRIM(COALESCE(mode_paiement, ''))) IN ") + electronicModes;

// Cash is every mode outside a wider list: 'bank_card' and 'mobilemoney' count neither as cash nor as
// electronic, while an unknown or missing mode counts as cash.
inline const QString isCash = QStringLiteral(
    "LOWER(TRIM(COALESCE(mode_paiement, 'cash'))) NOT IN ('electronique', 'electronic', 'card', 'carte', "
    "'carte bancaire', 'bank_card', 'mobile_money', 'mobile money', 'mobile-money', 'mobilemoney', 'mpesa', "
    "'airtel money', 'orange money')");

// The modes counted as cash payments (a missing mode is not one of them).
inline const QString isCashPayment = QStringLiteral(
    "LOWER(TRIM(COALESCE(mode_paiement, ''))) IN ('cash', 'especes', 'espèces', 'espece', 'espèce', 'liquide')");

// A stored value read as text: a text as it is, a number in decimal, null as empty.
inline QString textOf(const SqlValue& value)
{
    if (const auto text = value.text())
        return *text;
    if (const auto integer = value.integer())
        return QString::number(*integer);
    if (const auto real = value.real())
        return QString::number(*real);
    return {};
}

} // namespace sales_sql
