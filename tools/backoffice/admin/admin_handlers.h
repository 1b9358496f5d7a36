#pragma once
// What the admin routes share: their answers, their JSON bodies and the merchant a request names.

#include "http/http_exchange.h"

#include <QString>

#include <optional>

class Backoffice;

namespace admin {

HttpResponse done(Json fields = Json::object());
HttpResponse failed(const QString& message, int status = 400);
// The JSON body; an empty object when there is no body, null when it is not JSON.
Json bodyOf(const HttpRequest& request);
// The merchant named by "user_id" in the body or the query; the demo merchant when none is named;
// nothing when the named merchant does not exist.
std::optional<qint64> merchantNamed(Backoffice& backoffice, const Json& body, const HttpRequest& request);

// The route handlers, by concern.
HttpResponse readRequests(Backoffice& backoffice, const HttpRequest& request);
HttpResponse clearRequests(Backoffice& backoffice, const HttpRequest& request);
HttpResponse readSales(Backoffice& backoffice, const HttpRequest& request);
HttpResponse readActivities(Backoffice& backoffice, const HttpRequest& request);
HttpResponse readDevices(Backoffice& backoffice, const HttpRequest& request);

HttpResponse switchActivityMode(Backoffice& backoffice, const HttpRequest& request);
HttpResponse changeSettings(Backoffice& backoffice, const HttpRequest& request);
HttpResponse saveProduct(Backoffice& backoffice, const HttpRequest& request);
HttpResponse deleteProduct(Backoffice& backoffice, const HttpRequest& request);

} // namespace admin
