#pragma once
// Sales received from tills, with their lines, and their cancellation. A sale id is stored once per
// merchant: receiving it again (a till that did not hear the first answer) changes nothing.

#include "platform/sqlite_database.h"
#include "store/server_clock.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

using Json = nlohmann::ordered_json;

struct ReceivedSaleLine {
    std::optional<QString> nomProduit;
    double quantite = 0;
    double subtotal = 0;
    Json line;                          // as received
};

struct ReceivedSale {
    QString idLocal;
    std::optional<QString> activityId;
    std::optional<qint64> caissierId;
    std::optional<QString> caissierNom;
    std::optional<QString> dateVente;
    QString devise;                     // "CDF" or "USD"
    double amount = 0;                  // total with VAT when VAT applied, else total
    double montantRecu = 0;
    double monnaie = 0;
    double tvaAmount = 0;
    std::optional<QString> modePaiement;
    QString status;                     // "completed" or "cancelled"
    Json vente;                         // as received
    std::vector<ReceivedSaleLine> lines;
};

struct SaleBatchOutcome {
    QStringList stored;                 // new sale ids, in the order received
    QStringList alreadyKnown;           // ids received before, left as they were
};

enum class CancelOutcome { Cancelled, AlreadyCancelled, NotFound, OtherActivity, OtherCashier };

class SalesStore {
public:
    SalesStore(SqliteDatabase& database, ServerClock& clock) : database_(database), clock_(clock) {}

    // Stores the new sales of the batch, all in one transaction.
    SaleBatchOutcome storeSales(qint64 merchantId, const std::vector<ReceivedSale>& sales);
    // Cancels a sale, when it belongs to the activity and the cashier given (each only when given).
    CancelOutcome cancel(qint64 merchantId, const QString& idLocal, const std::optional<QString>& activityId,
                         const std::optional<qint64>& caissierId);
    // {"vente": the sale as received with its current "status", "items": its lines as received}.
    std::optional<Json> details(qint64 merchantId, const QString& idLocal);
    // Every sale of the merchant as received, oldest first, with its current status.
    Json list(qint64 merchantId);

private:
    SqliteDatabase& database_;
    ServerClock& clock_;
};
