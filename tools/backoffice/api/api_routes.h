#pragma once
// Dispatches the requests under "/api" to their endpoint, after checking the method and, for every
// endpoint but sign-in, the "X-API-TOKEN" header.

#include "http/http_exchange.h"
#include "server/backoffice_services.h"

HttpResponse handleApiRequest(BackofficeServices& services, const HttpRequest& request);

// Every endpoint path under "/api", for the help text.
QStringList apiEndpointPaths();
