#pragma once
// The VAT settings of the till ("tva_enabled", "tva_rate") as the settings screen saves them. A change
// is stored locally first and flagged "settings_pending_sync" before the request leaves; only an
// acceptance of the values still stored clears the flag. So a change made offline, refused by the
// back office, or lost on the way (no answer, an answer that is not JSON) is sent again by the next
// synchronisation (UploadService::syncPendingSettings), never lost.

#include <QCoro/QCoroTask>
#include <QObject>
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
    Refused,       // stored and flagged; the back office answered something other than "success"
    NotDelivered,  // stored and flagged; the request failed (no answer, an answer that is not JSON)
};

// Says that the VAT settings were just stored, so that the till applies them to its next sale
// without a restart.
class VatSettingsNotifier : public QObject {
    Q_OBJECT
public:
    static VatSettingsNotifier& instance();

signals:
    void changed();
};

class SettingsService {
public:
    static inline const QString kVatEnabledKey = QStringLiteral("tva_enabled");
    static inline const QString kVatRateKey = QStringLiteral("tva_rate");
    static inline const QString kPendingKey = QStringLiteral("settings_pending_sync");

    // "tva_enabled" (false when absent) and "tva_rate" (0 when absent).
    static VatSettings storedVat();

    // Stores the settings (VatSettingsNotifier says so), then sends them when the machine is online.
    static QCoro::Task<VatSaveOutcome> saveVatSettings(VatSettings settings);
};
