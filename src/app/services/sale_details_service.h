#pragma once
// One sale as the back office recorded it ("vente" and its "items"), for a duplicate receipt.

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

class SaleDetailsService {
public:
    // The decoded answer object, success or refusal. Fails with "Token manquant", "Erreur serveur"
    // (a status other than 200) or the client's error (transport, a body that is not a JSON object).
    static QCoro::Task<nlohmann::json> getSaleDetails(QString idLocal);
};
