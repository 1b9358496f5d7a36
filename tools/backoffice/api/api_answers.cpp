/*
 * Builds the JSON answers every endpoint shares: a success puts its fields after "status",
 * refusals carry an HTTP status that is 200 unless given, and two helpers read a request body as
 * an object and compare a sent user id with the token's merchant.
 */
#include "api/api_answers.h"

#include "api/json_reading.h"

HttpResponse success(Json fields)
{
    Json body = {{"status", "success"}};
    // update overwrites keys that already exist, so a "status" inside `fields` would replace
    // "success".
    body.update(fields);
    return HttpResponse::json(body);
}

HttpResponse refusal(const QString& message, int status)
{
    return HttpResponse::json({{"status", "error"}, {"message", message.toStdString()}}, status);
}

HttpResponse invalidTokenAnswer()
{
    return HttpResponse::json({{"status", "invalid_token"}, {"message", "Session invalide ou expirée. Reconnectez-vous."}});
}

HttpResponse unauthorizedAnswer()
{
    return HttpResponse::json({{"status", "unauthorized"}, {"message", "Ce compte ne correspond pas à la session."}});
}

std::optional<Json> jsonObjectBody(const HttpRequest& request)
{
    Json body = json_reading::parseBody(request.body);
    if (!body.is_object())
        return std::nullopt;
    return body;
}

bool namesOtherMerchant(const Json& userId, qint64 merchantId)
{
    if (userId.is_null())
        return false;
    // A user_id that does not read as an integer gives nullopt, which compares unequal to
    // merchantId, so it counts as another merchant.
    return json_reading::integer(userId) != merchantId;
}
