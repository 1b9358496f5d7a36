#pragma once
// Merchant accounts: sign-in credentials, session tokens, the devices that signed in, and the settings
// the catalogue sends to tills (identity, currency, VAT, activity mode).

#include "platform/sqlite_database.h"
#include "store/server_clock.h"

#include <QString>

#include <optional>

struct MerchantSettings {
    qint64 id = 0;
    QString email;
    QString companyName;
    QString companyAddress;
    QString phone;
    QString logoPath;             // site-relative, e.g. "uploads/logos/logo-1.png"
    QString currencyCode = QStringLiteral("CDF");
    double usdExchangeRate = 0;
    bool tvaEnabled = false;
    double tvaRate = 0;
    QString modeActivite = QStringLiteral("automatique");
    QString settingsUpdatedAt;
};

class MerchantAccounts {
public:
    MerchantAccounts(SqliteDatabase& database, ServerClock& clock) : database_(database), clock_(clock) {}

    void create(const MerchantSettings& merchant, const QString& password);
    // Keeps the stored digest when it already matches `password`; otherwise stores a new one.
    void ensurePassword(qint64 merchantId, const QString& password);
    std::optional<MerchantSettings> find(qint64 merchantId);
    QList<qint64> ids();

    // The merchant whose e-mail (compared without case) and password match.
    std::optional<qint64> signIn(const QString& email, const QString& password);
    void rememberDevice(qint64 merchantId, const QString& deviceId, const QString& deviceName,
                        const QString& platform);
    // Rows of the devices the merchant signed in from: device_id, device_name, platform, first and last seen.
    SqlRows devices(qint64 merchantId);
    // A new random token; only its digest is stored, so this is the one time it can be read.
    QString issueToken(qint64 merchantId, const QString& deviceId);
    // The merchant of a token that was issued and not revoked.
    std::optional<qint64> merchantForToken(const QString& token);
    int revokeToken(const QString& token);
    int revokeMerchantTokens(qint64 merchantId);

    void saveSettings(const MerchantSettings& merchant);

private:
    SqliteDatabase& database_;
    ServerClock& clock_;
};
