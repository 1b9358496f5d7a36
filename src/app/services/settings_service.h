#pragma once
// The VAT settings of the till ("tva_enabled", "tva_rate") and their upload to the back office
// ("/update_settings.php"). A change is stored locally first and flagged "settings_pending_sync" until
// the back office accepts it, so a change made offline, refused, or lost on the way is sent again by
// the next synchronisation: the flag is set before the request leaves and cleared only by an
// acceptance of the values still stored.

#include <QCoro/QCoroTask>
#include <QString>

struct VatSettings {
    bool enabled = false;
    double rate = 0;

    friend bool operator==(const VatSettings&, const VatSettings&) = default;
};

enum class VatSaveOutcome {
    NoUser,        // nobody signed in: nothing stored
    SavedOffline,  // stored and flagged; no connection to send it now
    Accepted,      // stored and accepted by the back office
    Refused,       // stored and flagged; the back office answered something else than "success"
    NotDelivered,  // stored and flagged; the request failed (no answer, not JSON, session changed)
};

class SettingsService {
public:
    static inline const QString kVatEnabledKey = QStringLiteral("tva_enabled");
    static inline const QString kVatRateKey = QStringLiteral("tva_rate");
    static inline const QString kPendingKey = QStringLiteral("settings_pending_sync");

    static VatSettings storedVat();
    static bool isPending();

    // Stores the settings, then sends them when the machine is online.
    static QCoro::Task<VatSaveOutcome> saveVatSettings(VatSettings settings);

    // The synchronisation's upload: sends the stored settings when they are flagged and a user is
    // signed in. True when there was nothing to send or the back office accepted them. Never fails.
    static QCoro::Task<bool> syncPendingSettings();

private:
    // One request with `settings`; true on "success" (whatever the HTTP status, the body decides).
    // Clears the flag when accepted, the session is unchanged and the stored values are still these.
    static QCoro::Task<bool> upload(qint64 userId, VatSettings settings);
};
