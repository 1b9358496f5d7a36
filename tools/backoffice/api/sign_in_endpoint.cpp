/*
 * Signs a merchant in from a JSON body with email and password, then issues an API token.
 * Remembering the device and issuing the token run in one inTransaction call. The sign-in is then
 * logged to the console, and the answer returns the token with the merchant id and company name.
 */
#include "api/api_answers.h"
#include "api/endpoints.h"
#include "api/json_reading.h"

#include "platform/console.h"

namespace endpoints {

HttpResponse signIn(BackofficeServices& services, const HttpRequest& request)
{
    using namespace json_reading;
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body)
        return refusal(QStringLiteral("Requête invalide : un objet JSON est attendu."), 400);
    // The email is trimmed but the password is not, so any surrounding spaces are part of the
    // password.
    const QString email = text(member(*body, "email")).value_or(QString()).trimmed();
    const QString password = text(member(*body, "password")).value_or(QString());
    if (email.isEmpty() || password.isEmpty())
        return refusal(QStringLiteral("Veuillez saisir l'e-mail et le mot de passe."), 400);
    const std::optional<qint64> merchantId = services.accounts.signIn(email, password);
    if (!merchantId)
        return refusal(QStringLiteral("E-mail ou mot de passe incorrect."), 401);

    const QString deviceId = text(member(*body, "device_id")).value_or(QString());
    const QString deviceName = text(member(*body, "device_name")).value_or(QString());
    const QString platform = text(member(*body, "platform")).value_or(QString());
    // Without a device_id the device is not remembered, but a token is still issued, with an empty
    // device id.
    const QString token = inTransaction(services.database.sql(), [&] {
        if (!deviceId.isEmpty())
            services.accounts.rememberDevice(*merchantId, deviceId, deviceName, platform);
        return services.accounts.issueToken(*merchantId, deviceId);
    });
    const std::optional<MerchantSettings> merchant = services.accounts.find(*merchantId);
    const QString device = deviceName.isEmpty() ? QStringLiteral("an unnamed device") : QStringLiteral("\"%1\"").arg(deviceName);
    console::line(QStringLiteral("🔑 Sign-in of merchant %1 from %2").arg(*merchantId).arg(device));
    return success({{"message", "Connexion réussie."},
                    {"user_id", *merchantId},
                    {"company_name", merchant ? merchant->companyName.toStdString() : std::string()},
                    {"api_token", token.toStdString()}});
}

} // namespace endpoints
