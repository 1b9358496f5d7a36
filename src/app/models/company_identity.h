#pragma once
// The merchant's identity printed at the top of tickets, as the catalogue download stores it in the
// preferences: "company_name", "company_address", "phone" and "company_logo" (a local file path).

#include <QString>

struct CompanyIdentity {
    QString name;
    QString address;
    QString phone;
    QString logoPath;

    static CompanyIdentity fromPreferences();

    // The name, or "BRINDOVEL" when none is stored (or it is empty).
    QString nameOrBrand() const;
};
