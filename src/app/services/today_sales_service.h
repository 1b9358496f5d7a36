#pragma once
// The back office's summary of today's sales for the till's scope (report_scope.h).

#include "models/today_sales_model.h"

#include <QCoro/QCoroTask>

#include <optional>

class TodaySalesService {
public:
    // Never fails: any problem (no token, no open activity in manual mode, no network, a refusal, an
    // unreadable answer) gives nothing, with the reason in the diagnostic log or on the console.
    static QCoro::Task<std::optional<TodaySalesModel>> fetchTodaySales();
};
