/*
 * Declares the handlers that the route table in api_routes.cpp points at. Each one except signIn
 * receives the merchant id already resolved from the token, and none of them reads the token
 * itself. signIn takes no id and corresponds to the table's null handler.
 */
#pragma once
// The back-office endpoints, under "/api". Every handler but sign-in runs for the merchant whose token
// came with the request.

#include "http/http_exchange.h"
#include "server/backoffice_services.h"

namespace endpoints {

HttpResponse signIn(BackofficeServices& services, const HttpRequest& request);

// These handlers must keep this exact signature to fit the TokenHandler pointer type of the route
// table.
HttpResponse products(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse cashiers(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);

HttpResponse syncSales(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse syncActivities(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse updateSettings(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);

HttpResponse lastSales(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse cancelSale(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse saleDetails(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse dailyReport(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);
HttpResponse todaySummary(BackofficeServices& services, const HttpRequest& request, qint64 merchantId);

} // namespace endpoints
