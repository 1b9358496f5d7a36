#pragma once
// The answers every endpoint shares. A refusal is a JSON object whose "status" is not "success", with a
// French "message" for the till's user.

#include "http/http_exchange.h"

#include <QString>

#include <optional>

HttpResponse success(Json fields = Json::object());
HttpResponse refusal(const QString& message, int status = 200);
// The token is unknown or revoked.
HttpResponse invalidTokenAnswer();
// The request names another merchant than the token's.
HttpResponse unauthorizedAnswer();

// The body as a JSON object, or nothing.
std::optional<Json> jsonObjectBody(const HttpRequest& request);
// Whether a "user_id" sent with a request (a JSON value) names someone else than `merchantId`;
// null or absent names no one.
bool namesOtherMerchant(const Json& userId, qint64 merchantId);
