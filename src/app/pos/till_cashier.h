#pragma once
// The active cashier as the till reads it (the two preferences "active_caissier_id" and
// "active_caissier_nom"), and whether the merchant has cashiers at all.

#include <QString>

#include <optional>

struct ActiveCashier {
    QString id;
    QString nom;
};

namespace tillCashier {
std::optional<ActiveCashier> active();
bool isEnabled(qint64 userId);
} // namespace tillCashier
