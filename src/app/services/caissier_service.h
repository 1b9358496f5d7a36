#pragma once
// The cashier list download: replaces the merchant's local cashier list with the back office's. It never
// fails: any problem (no token, network, refusal, bad answer) leaves the local list as it was.

#include <QCoro/QCoroTask>
#include <QString>

struct CaissierSyncResult {
    bool replaced = false;  // the local list now is the back office's
    int count = 0;          // cashiers in it
};

class CaissierService {
public:
    static QCoro::Task<CaissierSyncResult> syncCaissiers(qint64 userId);
};
