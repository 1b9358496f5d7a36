#pragma once
// The recent sales the back office knows for the till's scope (report_scope.h), and their
// cancellation. Nothing here reads the local sales store; only a cancellation the back office accepted
// writes to it, marking the local sale "cancelled".
//
// Each request writes one diagnostic-log line naming its scope.

#include <QCoro/QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

class ReportService {
public:
    // The "sales" list of the back office's answer (objects only), in the order received. In manual
    // mode without an open activity: an empty list, without any request.
    // Fails with "Token manquant", "Identifiant utilisateur manquant", "Erreur API" (a 200 answer that
    // is not a success) or "Erreur serveur" (another status), or the client's transport error.
    static QCoro::Task<std::vector<nlohmann::json>> getLastSales();

    // Asks the back office to cancel the sale `idLocal`, within the scope. Returns its answer object,
    // success or refusal. On "success" the local sale is marked cancelled, provided the session is
    // still the one that asked; a local failure fails the whole call.
    // Fails with "Token manquant", "Identifiant utilisateur manquant", "Impossible d'annuler : aucune
    // activité n'est ouverte.", "Réponse invalide du serveur" (a 200 answer that is not a JSON object)
    // or "Erreur serveur : " + the refusal's message (or its HTTP status) for any other status.
    static QCoro::Task<nlohmann::json> cancelSale(QString idLocal);
};
