#pragma once
// The report figures computed from the sales received. Only completed sales count. A scope narrows the
// sales to one activity (else to today's sales, by the date of sale) and to one cashier when given.

#include "platform/sqlite_database.h"
#include "store/merchant_accounts.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

using Json = nlohmann::ordered_json;

struct ReportScope {
    qint64 merchantId = 0;
    std::optional<QString> activityId;
    std::optional<qint64> caissierId;
};

class ReportQueries {
public:
    explicit ReportQueries(SqliteDatabase& database) : database_(database) {}

    // The latest completed sales of the scope (any day when no activity is given), newest first.
    Json lastSales(const ReportScope& scope, int limit);
    // "products", "tickets", "totaux_par_devise" {"CDF","USD"}, "total_cdf", "total_usd", "total", ...
    Json dailyReport(const ReportScope& scope, const MerchantSettings& merchant);
    // "tickets", "total_vendu", "moyenne_ticket", first and last sale, top product, per-currency list.
    Json todaySummary(const ReportScope& scope, const MerchantSettings& merchant);

private:
    SqliteDatabase& database_;
};
