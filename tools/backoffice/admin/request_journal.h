#pragma once
// Every request received outside the admin routes, kept in memory (never written anywhere) so that a
// test can read back exactly what a till sent: method, path, query, headers and body.

#include "http/http_exchange.h"

#include <QString>

#include <deque>

class RequestJournal {
public:
    // The oldest entries go first beyond this many, which bounds memory during benchmarks.
    static constexpr size_t capacity = 5000;

    void record(const HttpRequest& request, const QString& receivedAt);
    void clear();
    // Entries numbered after `afterSequence` whose path ends with `pathSuffix` (all when empty), in order.
    Json toJson(const QString& pathSuffix, qint64 afterSequence) const;

private:
    struct Entry {
        qint64 sequence;
        QString receivedAt;
        HttpRequest request;
    };
    std::deque<Entry> entries_;
    qint64 nextSequence_ = 1;
};
