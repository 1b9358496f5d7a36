/*
 * Keeps merchant accounts in the merchants table, device sightings in devices and session tokens
 * in api_tokens, through the SqliteDatabase and ServerClock given at construction. Passwords are
 * written only as credentials::hashPassword output and checked with credentials::verifyPassword. A
 * token is handed out once in clear, and a single token is stored, looked up and revoked by its
 * SHA-256 hex digest. Creation, device sightings, token issue and revocation, and settings changes
 * carry stamps from clock_.stamp(). merchantFromRow reads back the same columns that create and
 * saveSettings write.
 */
#include "store/merchant_accounts.h"

#include "security/credentials.h"

namespace {

// Where a column yields no value, the field falls back to 0 or an empty text. tva_enabled counts
// as on only when it holds exactly 1, so 2 or NULL read as off.
MerchantSettings merchantFromRow(const SqlRow& row)
{
    MerchantSettings merchant;
    merchant.id = row["id"].integer().value_or(0);
    merchant.email = row["email"].text().value_or(QString());
    merchant.companyName = row["company_name"].text().value_or(QString());
    merchant.companyAddress = row["company_address"].text().value_or(QString());
    merchant.phone = row["phone"].text().value_or(QString());
    merchant.logoPath = row["logo_path"].text().value_or(QString());
    merchant.currencyCode = row["currency_code"].text().value_or(QString());
    merchant.usdExchangeRate = row["usd_exchange_rate"].number().value_or(0);
    merchant.tvaEnabled = row["tva_enabled"].integer().value_or(0) == 1;
    merchant.tvaRate = row["tva_rate"].number().value_or(0);
    merchant.modeActivite = row["mode_activite"].text().value_or(QString());
    merchant.settingsUpdatedAt = row["settings_updated_at"].text().value_or(QString());
    return merchant;
}

// Issue, lookup and revocation of a single token all hash through here. A clear token matches its
// row only via this digest of its UTF-8 bytes.
QString tokenDigest(const QString& token) { return credentials::sha256Hex(token.toUtf8()); }

} // namespace

void MerchantAccounts::create(const MerchantSettings& merchant, const QString& password)
{
    // The id comes from the caller, not the database. The same stamp fills settings_updated_at at
    // creation, and tva_enabled is stored as 1 or 0, the form merchantFromRow reads back.
    database_.execute(QStringLiteral("INSERT INTO merchants (id, email, password_hash, company_name, company_address, "
                                     "phone, logo_path, currency_code, usd_exchange_rate, tva_enabled, tva_rate, "
                                     "mode_activite, settings_updated_at) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {merchant.id, merchant.email, credentials::hashPassword(password), merchant.companyName,
                       merchant.companyAddress, merchant.phone, merchant.logoPath, merchant.currencyCode,
                       merchant.usdExchangeRate, merchant.tvaEnabled ? 1 : 0, merchant.tvaRate,
                       merchant.modeActivite, clock_.stamp()});
}

void MerchantAccounts::ensurePassword(qint64 merchantId, const QString& password)
{
    // A merchant with no row or no stored hash gives an empty text here. The later update then
    // touches no row when the id is unknown.
    const QString stored = database_.queryValue(QStringLiteral("SELECT password_hash FROM merchants WHERE id = ?"),
                                                {merchantId})
                               .text()
                               .value_or(QString());
    // Returning early leaves a matching hash as it is, so running again with the same password
    // writes nothing.
    if (credentials::verifyPassword(password, stored))
        return;
    database_.execute(QStringLiteral("UPDATE merchants SET password_hash = ? WHERE id = ?"),
                      {credentials::hashPassword(password), merchantId});
}

std::optional<MerchantSettings> MerchantAccounts::find(qint64 merchantId)
{
    const SqlRows rows = database_.query(QStringLiteral("SELECT * FROM merchants WHERE id = ?"), {merchantId});
    if (rows.empty())
        return std::nullopt;
    return merchantFromRow(rows.front());
}

QList<qint64> MerchantAccounts::ids()
{
    QList<qint64> ids;
    // Ids come out in ascending order; a row whose id yields no integer adds 0.
    for (const SqlRow& row : database_.query(QStringLiteral("SELECT id FROM merchants ORDER BY id")))
        ids.append(row["id"].integer().value_or(0));
    return ids;
}

std::optional<qint64> MerchantAccounts::signIn(const QString& email, const QString& password)
{
    const SqlRows rows = database_.query(
        QStringLiteral("SELECT id, password_hash FROM merchants WHERE LOWER(email) = LOWER(?)"), {email.trimmed()});
    // An unknown e-mail and a wrong password give the same nullopt. When several rows match, only
    // the first one returned is checked.
    if (rows.empty() || !credentials::verifyPassword(password, rows.front()["password_hash"].text().value_or(QString())))
        return std::nullopt;
    return rows.front()["id"].integer();
}

void MerchantAccounts::rememberDevice(qint64 merchantId, const QString& deviceId, const QString& deviceName,
                                      const QString& platform)
{
    const QString now = clock_.stamp();
    // On a repeat sign-in from the same device, the conflict branch refreshes name, platform and
    // last_seen but keeps first_seen from the first visit. Both stamps are equal on the first
    // visit.
    database_.execute(QStringLiteral("INSERT INTO devices (merchant_id, device_id, device_name, platform, first_seen, "
                                     "last_seen) VALUES (?, ?, ?, ?, ?, ?) "
                                     "ON CONFLICT (merchant_id, device_id) DO UPDATE SET "
                                     "device_name = excluded.device_name, platform = excluded.platform, "
                                     "last_seen = excluded.last_seen"),
                      {merchantId, deviceId, deviceName, platform, now, now});
}

SqlRows MerchantAccounts::devices(qint64 merchantId)
{
    return database_.query(QStringLiteral("SELECT device_id, device_name, platform, first_seen, last_seen FROM devices "
                                          "WHERE merchant_id = ? ORDER BY first_seen, device_id"),
                           {merchantId});
}

QString MerchantAccounts::issueToken(qint64 merchantId, const QString& deviceId)
{
    // The clear token leaves only through the return value. The table keeps its digest, so it
    // cannot be read back later.
    const QString token = credentials::randomHex(32);
    database_.execute(QStringLiteral("INSERT INTO api_tokens (token_hash, merchant_id, device_id, created_at) "
                                     "VALUES (?, ?, ?, ?)"),
                      {tokenDigest(token), merchantId, deviceId, clock_.stamp()});
    return token;
}

std::optional<qint64> MerchantAccounts::merchantForToken(const QString& token)
{
    // An empty token is turned away before hashing or querying.
    if (token.isEmpty())
        return std::nullopt;
    return database_
        .queryValue(QStringLiteral("SELECT merchant_id FROM api_tokens WHERE token_hash = ? AND revoked_at IS NULL"),
                    {tokenDigest(token)})
        .integer();
}

int MerchantAccounts::revokeToken(const QString& token)
{
    // Returns the number of rows changed: 0 when the token is unknown or already revoked. The
    // revoked_at IS NULL condition keeps the first revocation stamp.
    database_.execute(
        QStringLiteral("UPDATE api_tokens SET revoked_at = ? WHERE token_hash = ? AND revoked_at IS NULL"),
        {clock_.stamp(), tokenDigest(token)});
    return database_.changes();
}

int MerchantAccounts::revokeMerchantTokens(qint64 merchantId)
{
    database_.execute(
        QStringLiteral("UPDATE api_tokens SET revoked_at = ? WHERE merchant_id = ? AND revoked_at IS NULL"),
        {clock_.stamp(), merchantId});
    // The same count, but for all of a merchant's live tokens, e.g. 3 when three devices were
    // still signed in.
    return database_.changes();
}

void MerchantAccounts::saveSettings(const MerchantSettings& merchant)
{
    // Email and password hash are left out, and the id only selects the row. settings_updated_at
    // gets a fresh stamp on every save, even when nothing else changed.
    database_.execute(QStringLiteral("UPDATE merchants SET company_name = ?, company_address = ?, phone = ?, "
                                     "logo_path = ?, currency_code = ?, usd_exchange_rate = ?, tva_enabled = ?, "
                                     "tva_rate = ?, mode_activite = ?, settings_updated_at = ? WHERE id = ?"),
                      {merchant.companyName, merchant.companyAddress, merchant.phone, merchant.logoPath,
                       merchant.currencyCode, merchant.usdExchangeRate, merchant.tvaEnabled ? 1 : 0, merchant.tvaRate,
                       merchant.modeActivite, clock_.stamp(), merchant.id});
}
