#pragma once
// The busy merchant the store benchmarks work on: 200,000 recorded sales of 5 lines each, 2,000 of them
// still to upload, 40 activities of 5,000 sales by 4 cashiers, the last one open with every cashier
// counted. The database is generated once, through the till's own store, and kept in the build folder;
// each benchmark process works on a fresh copy of it.

#include "database/db_helper.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace sales_fixture {

constexpr qint64 kUser = 1;
constexpr int kSales = 200'000;
constexpr int kLinesPerSale = 5;
constexpr int kPendingSales = 2'000;
constexpr int kSalesPerActivity = 5'000;
constexpr int kCashiers = 4;
extern const QString kOpenActivity;

// The data folder of the copy in use (its "support" and "documents" folders live under it).
QString runRoot();
// Opens a fresh copy of the cached database, generating it the first time, with the platform services
// a store needs installed.
DBHelper& store();

// Wall time of each call, and the processor time this thread spent in it: on a machine shared with
// other builds the wall time also counts the waits for a core, the processor time does not.
class Samples {
public:
    template <typename Work>
    double time(Work&& work)
    {
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds_.push_back(threadCpuSeconds() - cpuStart);
        seconds_.push_back(seconds);
        if (seconds_.size() == 1) {
            firstSeconds_ = seconds;
            firstCpuSeconds_ = cpuSeconds_.front();
        }
        return seconds;
    }
    double medianMs() { return median(seconds_); }
    double cpuMedianMs() { return median(cpuSeconds_); }
    // The first call, before SQLite's cache holds what the call reads.
    double firstMs() const { return firstSeconds_ * 1000; }
    double firstCpuMs() const { return firstCpuSeconds_ * 1000; }
    double maxMs() const { return seconds_.empty() ? 0 : *std::max_element(seconds_.begin(), seconds_.end()) * 1000; }

private:
    static double threadCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }
    static double median(std::vector<double>& values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2] * 1000;
    }

    std::vector<double> seconds_;
    std::vector<double> cpuSeconds_;
    double firstSeconds_ = 0;
    double firstCpuSeconds_ = 0;
};


} // namespace sales_fixture
