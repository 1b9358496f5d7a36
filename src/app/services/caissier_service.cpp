#include "services/caissier_service.h"

#include "database/db_helper.h"
#include "platform/console.h"
#include "platform/platform.h"
#include "platform/session.h"

std::optional<ActiveCaissier> CaissierService::getActiveCaissier()
{
    const PreferencesStore& preferences = platform::preferences();
    const std::optional<QString> id = preferences.getString(QStringLiteral("active_caissier_id"));
    const std::optional<QString> nom = preferences.getString(QStringLiteral("active_caissier_nom"));
    if (!id || !nom)
        return std::nullopt;
    return ActiveCaissier{*id, *nom};
}

QCoro::Task<CaissierSyncResult> CaissierService::syncCaissiers(qint64 userId)
{
    CaissierSyncResult result;
    try {
        const std::optional<QString> token = session::apiToken();
        if (!token)
            co_return result;
        BackOfficeRequest request;
        request.path = endpoints::caissiers;
        request.query = QStringLiteral("?user_id=%1").arg(userId);
        request.token = token;
        const BackOfficeReply reply = co_await platform::backOffice().send(std::move(request));
        if (reply.status != 200) {
            console::line(QStringLiteral("⚠️ Caissiers non synchronisés : HTTP %1").arg(reply.status));
            co_return result;
        }
        const nlohmann::json answer = reply.jsonObject();
        const auto status = answer.find("status");
        if (status == answer.end() || *status != "success") {
            console::line(QStringLiteral("⚠️ Caissiers non synchronisés : réponse %1")
                              .arg(status == answer.end() ? QStringLiteral("sans statut") : QString::fromStdString(status->dump())));
            co_return result;
        }
        const auto caissiers = answer.find("caissiers");
        const nlohmann::json list = caissiers == answer.end() || caissiers->is_null() ? nlohmann::json::array() : *caissiers;
        DBHelper::instance().replaceCaissiers(userId, list);
        result.replaced = true;
        result.count = static_cast<int>(list.size());
    } catch (const std::exception& error) {
        console::line(QStringLiteral("⚠️ Caissiers non synchronisés : %1").arg(QString::fromUtf8(error.what())));
    }
    co_return result;
}
