#pragma once
// The admin routes under "/__admin/", for tests and demos: faults, the journal of requests, tokens,
// merchant settings, catalogue changes, stored uploads and reset. Only loopback peers may use them.

#include "http/http_exchange.h"

#include <QString>

class Backoffice;

HttpResponse handleAdminRequest(Backoffice& backoffice, const HttpRequest& request);

// One line per route, for --help and GET /__admin/.
QString adminRoutesHelp();
