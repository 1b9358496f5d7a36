#include "services/settings_service.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "platform/session_mark.h"

#include <nlohmann/json.hpp>

VatSettings SettingsService::storedVat()
{
    const PreferencesStore& preferences = platform::preferences();
    return {preferences.getBool(kVatEnabledKey).value_or(false), preferences.getDouble(kVatRateKey).value_or(0.0)};
}

bool SettingsService::isPending() { return platform::preferences().getBool(kPendingKey).value_or(false); }

QCoro::Task<bool> SettingsService::upload(qint64 userId, VatSettings settings)
{
    const nlohmann::json body = {{"user_id", userId}, {"tva_enabled", settings.enabled ? 1 : 0}, {"tva_rate", settings.rate}};
    BackOfficeRequest request;
    request.method = BackOfficeRequest::Method::Post;
    request.path = endpoints::updateSettings;
    request.body = QByteArray::fromStdString(body.dump());
    request.contentType = "application/json";
    request.token = session::apiToken().value_or(QString());
    const SessionMark session = SessionMark::capture();

    const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
    const nlohmann::json answer = reply.jsonObject();
    const auto status = answer.find("status");
    if (status == answer.end() || *status != "success")
        co_return false;
    // Accepted values that are no longer the stored ones (changed during the request) stay flagged.
    if (session.isCurrent() && storedVat() == settings)
        platform::preferences().setBool(kPendingKey, false);
    co_return true;
}

QCoro::Task<VatSaveOutcome> SettingsService::saveVatSettings(VatSettings settings)
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> userId = preferences.getInt(session::kUserIdKey);
    if (!userId)
        co_return VatSaveOutcome::NoUser;
    preferences.setBool(kVatEnabledKey, settings.enabled);
    preferences.setDouble(kVatRateKey, settings.rate);
    preferences.setBool(kPendingKey, true);
    if (platform::connectivity().current() == Connectivity::None)
        co_return VatSaveOutcome::SavedOffline;
    try {
        const bool accepted = co_await upload(*userId, settings);
        co_return accepted ? VatSaveOutcome::Accepted : VatSaveOutcome::Refused;
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ TVA non envoyée au serveur : ") + QString::fromUtf8(error.what()));
    }
    co_return VatSaveOutcome::NotDelivered;
}

QCoro::Task<bool> SettingsService::syncPendingSettings()
{
    try {
        const std::optional<qint64> userId = platform::preferences().getInt(session::kUserIdKey);
        if (!isPending() || !userId)
            co_return true;
        if (co_await upload(*userId, storedVat())) {
            console::line(QStringLiteral("TVA sync automatique OK"));
            co_return true;
        }
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ TVA non synchronisée : ") + QString::fromUtf8(error.what()));
    }
    co_return false;
}
