/*
 * Stores the till's VAT settings, announces the change, and pushes the settings to the back
 * office, keeping the pending flag until the values still stored are accepted.
 */
#include "services/settings_service.h"

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"
#include "platform/session_mark.h"
#include "services/upload_service.h"

VatSettingsNotifier& VatSettingsNotifier::instance()
{
    // A function-local static, so the process has one notifier, built on first use.
    static VatSettingsNotifier notifier;
    return notifier;
}

VatSettings SettingsService::storedVat()
{
    const PreferencesStore& preferences = platform::preferences();
    return {preferences.getBool(kVatEnabledKey).value_or(false), preferences.getDouble(kVatRateKey).value_or(0.0)};
}

QCoro::Task<VatSaveOutcome> SettingsService::saveVatSettings(VatSettings settings)
{
    PreferencesStore& preferences = platform::preferences();
    const std::optional<qint64> userId = preferences.getInt(session::kUserIdKey);
    if (!userId)
        co_return VatSaveOutcome::NoUser;
    preferences.setBool(kVatEnabledKey, settings.enabled);
    preferences.setDouble(kVatRateKey, settings.rate);
    // The flag is set before any network step, so every early return below leaves the change
    // queued for the next synchronisation.
    preferences.setBool(kPendingKey, true);
    emit VatSettingsNotifier::instance().changed();
    if (platform::connectivity().current() == Connectivity::None)
        co_return VatSaveOutcome::SavedOffline;

    // Captured before the request, so a sign-out or a new sign-in during the wait can be detected
    // afterwards.
    const SessionMark session = SessionMark::capture();
    bool accepted = false;
    try {
        accepted = co_await UploadService::sendSettings(*userId, settings.enabled, settings.rate);
    } catch (const std::exception& error) {
        console::line(QStringLiteral("❌ TVA non envoyée au serveur : ") + QString::fromUtf8(error.what()));
        co_return VatSaveOutcome::NotDelivered;
    }
    if (!accepted)
        co_return VatSaveOutcome::Refused;
    // Values changed again during the request, or another session, keep the flag for the next run.
    if (session.isCurrent() && storedVat() == settings)
        platform::preferences().setBool(kPendingKey, false);
    // Accepted is returned even when the flag is kept, because the back office did accept these
    // values.
    co_return VatSaveOutcome::Accepted;
}
