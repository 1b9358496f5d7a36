/*
 * Reads the ticket header from the installed preferences store, each missing key giving an empty
 * text.
 */
#include "models/company_identity.h"

#include "platform/platform.h"

CompanyIdentity CompanyIdentity::fromPreferences()
{
    const PreferencesStore& preferences = platform::preferences();
    const auto text = [&preferences](const char* key) {
        return preferences.getString(QString::fromLatin1(key)).value_or(QString());
    };
    // The brace order follows the struct's fields: name, address, phone, logoPath.
    return {text("company_name"), text("company_address"), text("phone"), text("company_logo")};
}

QString CompanyIdentity::nameOrBrand() const { return name.isEmpty() ? QStringLiteral("BRINDOVEL") : name; }
