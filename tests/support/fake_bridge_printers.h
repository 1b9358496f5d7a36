#pragma once
// A printer front for the print bridge's tests: two printers, a saved choice and a width the test sets,
// prints recorded as jobs, and failures or slow prints on demand.

#include "platform/app_error.h"
#include "services/printer/bridge_printers.h"

#include <QCoro/QCoroTimer>

#include <chrono>
#include <utility>
#include <vector>

class FakeBridgePrinters final : public BridgePrinters {
public:
    QCoro::Task<QStringList> listPrinters() override
    {
        if (listingFails)
            throw AppError(QStringLiteral("Spouleur indisponible"));
        co_return QStringList(printers); // QCoro 0.8 moves from a named lvalue given to co_return
    }
    std::optional<QString> savedPrinterName() override { return saved; }
    int paperWidthMm() override { return widthMm; }
    QCoro::Task<void> printBytesTo(QString printerName, QByteArray bytes) override
    {
        ++underway;
        if (printTime > std::chrono::milliseconds(0))
            co_await QCoro::sleepFor(printTime);
        --underway;
        if (failure)
            throw AppError(*failure);
        jobs.emplace_back(printerName, bytes);
    }

    QStringList printers{QStringLiteral("POS-80"), QStringLiteral("POS-58")};
    std::optional<QString> saved;
    int widthMm = 58;
    bool listingFails = false;
    std::optional<QString> failure;
    std::chrono::milliseconds printTime{0};
    int underway = 0;
    std::vector<std::pair<QString, QByteArray>> jobs;
};
