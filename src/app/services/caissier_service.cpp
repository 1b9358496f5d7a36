/*
 * Keeps the merchant's cashiers. It downloads the list from the back office into the local
 * database, reads it back, keeps the active cashier's id and name in the preferences, and checks a
 * PIN against the salted hash stored with the cashier's row. syncCaissiers catches every
 * std::exception: each failure is written to the console and the result is returned as it stood.
 */
#include "services/caissier_service.h"

#include "database/db_helper.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/server_json.h"
#include "platform/session.h"
#include "services/debug_log_service.h"

#include <QCryptographicHash>

const QString CaissierService::kActiveIdKey = QStringLiteral("active_caissier_id");
const QString CaissierService::kActiveNameKey = QStringLiteral("active_caissier_nom");

QCoro::Task<CaissierSyncResult> CaissierService::syncCaissiers(qint64 userId)
{
    CaissierSyncResult result;
    try {
        const session::Ticket ticket = session::current();
        const std::optional<QString> token = session::apiToken();
        // Without a stored API token nothing is requested, and the result keeps its defaults.
        if (!token)
            co_return result;
        BackOfficeRequest request;
        request.path = endpoints::caissiers;
        request.query = QStringLiteral("?user_id=%1").arg(userId);
        request.token = token;
        const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
        // The session ticket taken before the request is checked once the answer arrives, before
        // anything is written.
        ticket.ensureCurrent();
        if (reply.status != 200) {
            console::line(QStringLiteral("⚠️ Caissiers non synchronisés : HTTP %1").arg(reply.status));
            co_return result;
        }
        const nlohmann::json answer = reply.jsonObject();
        const std::optional<QString> status = server_json::textField(answer, "status");
        // An empty optional never equals the literal, so a reply without "status" is rejected too
        // and logged as "sans statut".
        if (status != QLatin1String("success")) {
            console::line(QStringLiteral("⚠️ Caissiers non synchronisés : réponse %1").arg(status.value_or(QStringLiteral("sans statut"))));
            co_return result;
        }
        const auto caissiers = answer.find("caissiers");
        // A missing or null "caissiers" becomes an empty list, which still replaces the stored
        // cashiers and reports replaced with a count of 0.
        const nlohmann::json list = caissiers == answer.end() || caissiers->is_null() ? nlohmann::json::array() : *caissiers;
        DBHelper::instance().replaceCaissiers(userId, list);
        result.replaced = true;
        result.count = static_cast<int>(list.size());
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ Caissiers non synchronisés : %1").arg(QString::fromUtf8(error.what())));
    }
    co_return result;
}

SqlRows CaissierService::getCaissiers(qint64 userId) { return DBHelper::instance().getActiveCaissiers(userId); }

std::optional<ActiveCaissier> CaissierService::getActiveCaissier()
{
    const std::optional<QString> id = platform::preferences().getString(kActiveIdKey);
    const std::optional<QString> nom = platform::preferences().getString(kActiveNameKey);
    // Both preferences are needed; either one alone means no active cashier.
    if (!id || !nom)
        return std::nullopt;
    return ActiveCaissier{*id, *nom};
}

void CaissierService::setActiveCaissier(qint64 id, const QString& nom)
{
    // The id is stored as decimal text, the form getActiveCaissier reads back.
    platform::preferences().setMany({{kActiveIdKey, QString::number(id)}, {kActiveNameKey, nom}});
    DebugLogService::log(QStringLiteral("👤 Caissier actif changé → %1 (id=%2)").arg(nom).arg(id));
}

void CaissierService::clearActiveCaissier()
{
    const std::optional<ActiveCaissier> active = getActiveCaissier();
    // The predicate is true for every key except the two active-cashier keys. The cashier is read
    // beforehand so the log can name who was removed.
    platform::preferences().clearExcept([](const QString& key) { return key != kActiveIdKey && key != kActiveNameKey; });
    if (active)
        DebugLogService::log(QStringLiteral("👤 Caissier actif retiré : %1 (id=%2)").arg(active->nom, active->id));
}

QString CaissierService::pinDigest(const QString& code, const QString& salt)
{
    // Example: code "1234" with salt "ab" hashes the UTF-8 bytes of "1234|ab", giving 64 lowercase
    // hex digits.
    const QByteArray text = (code + QLatin1Char('|') + salt).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

std::optional<SqlRow> CaissierService::verifyPin(const QString& nom, const QString& code, qint64 userId)
{
    std::optional<SqlRow> caissier = DBHelper::instance().getCaissierByNom(userId, nom);
    if (!caissier)
        return std::nullopt;
    const std::optional<QString> salt = (*caissier)[QStringLiteral("pin_salt")].text();
    const std::optional<QString> hash = (*caissier)[QStringLiteral("pin_hash")].text();
    if (!salt || !hash)
        return std::nullopt;
    // The comparison is exact text, so the stored hash must be in the same lowercase hex form. An
    // unknown name, a missing salt or hash, and a wrong code all give nullopt alike.
    if (pinDigest(code, *salt) != *hash)
        return std::nullopt;
    return caissier;
}

// Enabled exactly when hasCaissiers reports cashiers for this user in the local database.
bool CaissierService::isEnabled(qint64 userId) { return DBHelper::instance().hasCaissiers(userId); }
