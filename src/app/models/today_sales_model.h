#pragma once
// The back office's summary of today's sales for the till's scope, as the today's-sales screen shows
// it. Built from an untrusted answer: every field is read by its type and falls back to 0 or "".

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

// The figures of one currency: "USD", or "CDF" for any other code.
struct CurrencySalesSummary {
    QString devise = QStringLiteral("CDF");
    double totalVendu = 0;
    double moyenneTicket = 0;

    static CurrencySalesSummary fromJson(const nlohmann::json& object);
};

struct TodaySalesModel {
    qint64 tickets = 0;
    double totalVendu = 0;
    double moyenneTicket = 0;
    QString premiereVente;
    QString derniereVente;
    QString topProduit;
    qint64 topQuantite = 0;
    std::vector<CurrencySalesSummary> totauxParDevise;

    // Integers: a JSON number truncated, a text parsed as a whole number ("12.0" is not one), else 0.
    // Decimals: a number as it is, a text parsed, else 0. Texts: as text, "" when absent.
    static TodaySalesModel fromJson(const nlohmann::json& object);
};
