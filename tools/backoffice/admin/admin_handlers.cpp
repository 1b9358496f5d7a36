/*
 * Helpers shared by the admin routes: a success answer that merges extra fields under "status":
 * "success", an error answer carrying a message and an HTTP status, the request body read as JSON,
 * and the merchant id a request names, checked against the backoffice's accounts before it is
 * handed back.
 */
#include "admin/admin_handlers.h"

#include "api/json_reading.h"
#include "server/backoffice.h"

namespace admin {

using namespace json_reading;

HttpResponse done(Json fields)
{
    Json body = {{"status", "success"}};
    body.update(fields);
    return HttpResponse::json(body);
}

HttpResponse failed(const QString& message, int status)
{
    return HttpResponse::json({{"status", "error"}, {"message", message.toStdString()}}, status);
}

Json bodyOf(const HttpRequest& request)
{
    if (request.body.trimmed().isEmpty())
        return Json::object();
    return parseBody(request.body);
}

std::optional<qint64> merchantNamed(Backoffice& backoffice, const Json& body, const HttpRequest& request)
{
    // A "user_id" in the body wins over one in the query; when neither is given, the demo merchant
    // is used. An id that does not read as an integer, or names no account, gives nothing.
    std::optional<qint64> id = demo_seed::demoMerchantId;
    if (!member(body, "user_id").is_null())
        id = integer(member(body, "user_id"));
    else if (const std::optional<QString> queried = request.query.value(QStringLiteral("user_id")))
        id = integer(Json(queried->toStdString()));
    if (!id || !backoffice.services().accounts.find(*id))
        return std::nullopt;
    return id;
}

} // namespace admin
