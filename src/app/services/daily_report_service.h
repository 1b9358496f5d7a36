#pragma once
// The back office's daily report for the till's scope (report_scope.h): products sold with their
// quantities, the number of tickets and the turnover per currency.

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

class DailyReportService {
public:
    // The answer object, success or refusal. In manual mode without an open activity the till answers
    // itself, without any request: {"status": "success", "mode_activite": "manuel", "activity_id": null,
    // "message": "Aucune activité ouverte."} (no products, no figures).
    // Fails with "Token manquant", "Identifiant utilisateur manquant", "Réponse invalide du serveur"
    // (a 200 answer that is not a JSON object) or "Erreur serveur (<status>) : <body>".
    static QCoro::Task<nlohmann::json> getReport();

    // The local answer above.
    static nlohmann::json noOpenActivityAnswer();
};
