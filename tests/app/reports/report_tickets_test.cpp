// The texts the reports screen prints: the receipt a duplicate rebuilds from the back office's record
// of a sale (its change texts are the till's own, tested with the money cases), and the daily report
// composed as 32-column text.

#include "pages/reports/report_page_state.h"
#include "support/test_platform.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(ReportTicketsTest, ValuesArriveAsNumbersOrText)
{
    // number() reads a JSON number, or numeric text with spaces around it, and gives 0 for text
    // that is not a number and for null.
    EXPECT_EQ(ReportPageState::number(json(12.5)), 12.5);
    EXPECT_EQ(ReportPageState::number(json("12.5")), 12.5);
    EXPECT_EQ(ReportPageState::number(json(" 7 ")), 7);
    EXPECT_EQ(ReportPageState::number(json("douze")), 0);
    EXPECT_EQ(ReportPageState::number(json()), 0);
    // currency() trims and upper-cases the code and turns "EUR" into "CDF"; when the value is null
    // it returns its second argument.
    EXPECT_EQ(ReportPageState::currency(json(" usd ")), "USD");
    EXPECT_EQ(ReportPageState::currency(json("EUR")), "CDF");
    EXPECT_EQ(ReportPageState::currency(json(), QStringLiteral("USD")), "USD");

    // reference() upper-cases the sale id, so "9f8e7d6c-1111" keeps only its leading "9F8E7D6C"
    // while a short id such as "ab12" is kept whole.
    EXPECT_EQ((RecentSale{QStringLiteral("9f8e7d6c-1111"), 0, {}}.reference()), "9F8E7D6C");
    EXPECT_EQ((RecentSale{QStringLiteral("ab12"), 0, {}}.reference()), "AB12");
}

TEST(ReportTicketsTest, DuplicateRebuildsTheReceiptFromTheBackOfficeRecord)
{
    const CompanyIdentity company{QStringLiteral("Le Palmier"), QStringLiteral("Gombe"), QStringLiteral("+243 81"), {}};
    // Each item holds its amount under a different key ("subtotal", "montant", "prix" or none),
    // and "montant_recu_saisi" is null, so the received amount has to come from "montant_recu".
    const json details = json::parse(R"({"status": "success",
        "vente": {"total_ttc": "11600", "tva_amount": 1600, "tva_rate": 16.0, "tva_enabled": "1",
                  "montant_recu_saisi": null, "montant_recu": 20000.4, "monnaie": 8400,
                  "devise_principale_vente": "cdf", "devise_paiement": null, "taux_change_applique": 2800},
        "items": [{"nom_produit": "  Coca  ", "quantite": 2.7, "subtotal": 5000.5},
                  {"nom_produit": "Fanta", "quantite": "1", "montant": 2500},
                  {"nom_produit": "Jus | orange\nfrais", "quantite": 1, "prix": 1000},
                  {"nom_produit": null, "quantite": 1}]})");
    // The ticket number is "TKT-" followed by the reference passed in, here "AB12".
    const ReceiptInputs inputs = ReportPageState::duplicateReceipt(details, company, QStringLiteral("AB12"), std::nullopt);
    EXPECT_EQ(inputs.title, "Le Palmier\n** DUPLICATA **");
    EXPECT_EQ(inputs.ticketNo, "TKT-AB12");
    // Worked line by line: "  Coca  " is trimmed, 2.7 prints as 2 and 5000.5 rounds to "5 001"
    // with a space between thousands. A "|" inside a name becomes "/" and a newline becomes a
    // space, so "|" still separates the fields and "\n" the items. A null name gives an empty
    // field and a missing amount gives 0.
    EXPECT_EQ(inputs.itemsText, "Coca|2|5 001\nFanta|1|2 500\nJus / orange frais|1|1 000\n|1|0\n");
    EXPECT_TRUE(inputs.vatEnabled);
    // Written as the till wrote them on the original receipt.
    EXPECT_EQ(inputs.vatRate, "16");
    // The subtotal is the total less the VAT amount: 11600 − 1600 = 10 000.
    EXPECT_EQ(inputs.subtotalText, "10 000");
    EXPECT_EQ(inputs.totalText, "11 600");
    EXPECT_EQ(inputs.vatAmountText, "1 600");
    // 20000.4 prints as "20 000". The null payment currency falls back on the sale's main
    // currency, "cdf" upper-cased.
    EXPECT_EQ(inputs.receivedText, "20 000");
    EXPECT_EQ(inputs.mainCurrency, "CDF");
    EXPECT_EQ(inputs.paymentCurrency, "CDF");
    EXPECT_EQ(inputs.changeText, "8 400");
    EXPECT_EQ(inputs.equivCurrency, "USD");
    // The equivalent is the change divided by the applied rate, 8400 / 2800 = 3, written with a
    // comma and two decimals.
    EXPECT_EQ(inputs.equivText, "3,00");

    const ReceiptInputs bare = ReportPageState::duplicateReceipt(
        json::parse(R"({"vente": {"total_ttc": 500, "tva_rate": null, "tva_enabled": 0}})"), CompanyIdentity{}, "X", std::nullopt);
    EXPECT_EQ(bare.title, "BRINDOVEL\n** DUPLICATA **");
    EXPECT_FALSE(bare.vatEnabled);
    EXPECT_EQ(bare.vatRate, "0");
    EXPECT_EQ(bare.subtotalText, "500");
    EXPECT_EQ(bare.itemsText, "");

    // An answer without a "vente" object throws AppError and builds no receipt.
    EXPECT_THROW(ReportPageState::duplicateReceipt(json::parse(R"({"status": "success"})"), company, "X", std::nullopt), AppError);
}

TEST(ReportTicketsTest, DailyReportIsComposedOnThirtyTwoColumns)
{
    const CompanyIdentity company{QStringLiteral("Snack-Bar Le Baobab Doré"), QStringLiteral("12, avenue du Commerce"),
                                  QStringLiteral("+243 81 234 5678"), {}};
    const json report = json::parse(R"({"status": "success",
        "products": [{"nom_produit": "Brochettes de chèvre au piment", "total_qte": 12},
                     {"nom_produit": " Primus 72 cl ", "total_qte": "3.9"}, {"nom_produit": null, "total_qte": null}],
        "tickets": "14", "totaux_par_devise": {"CDF": 1234567.5, "USD": 42.5}, "total_cdf": 1, "total": 2})");
    // The report prints this moment as day/month/year then hour:minute.
    const QDateTime now(QDate(2025, 3, 5), QTime(9, 7));
    // Worked layout: every line is 32 columns wide. Names are trimmed and cut to 28 characters,
    // with the quantity right-aligned in the last 4 ("Brochettes de chèvre au pime" then "  12").
    // "3.9" prints 3 and a null product prints a blank name with 0. The 16-character date is
    // centred after (32 − 16) / 2 = 8 spaces. Totals are taken from "totaux_par_devise" and not
    // from "total_cdf" or "total", then right-aligned after their label: 10 + 9 spaces + 13 = 32.
    EXPECT_EQ(ReportPageState::composeDailyReport(report, company, now, QStringLiteral("Awa")),
              "Snack-Bar Le Baobab Doré\n"
              "12, avenue du Commerce\n"
              "+243 81 234 5678\n"
              "\n"
              "================================\n"
              "RAPPORT DU JOUR\n"
              "        05/03/2025 09:07\n"
              "================================\n"
              "PRODUIT                      QTE\n"
              "--------------------------------\n"
              "Brochettes de chèvre au pime  12\n"
              "Primus 72 cl                   3\n"
              "                               0\n"
              "--------------------------------\n"
              "NOMBRE DE TICKETS :           14\n"
              "--------------------------------\n"
              "CHIFFRE D'AFFAIRES\n"
              "TOTAL FC :         1234567,50 FC\n"
              "TOTAL USD :              42,50 $\n"
              "================================\n"
              "Caissier : Awa\n");

    // Without the per-currency object the totals fall back on "total_cdf", then "total"; no cashier,
    // no last line; no name, the brand.
    const QString fallback = ReportPageState::composeDailyReport(
        json::parse(R"({"products": [], "total": 900, "total_usd": "1.5"})"), CompanyIdentity{}, now, std::nullopt);
    // The header is the brand, then an empty address line, an empty phone line and the blank
    // separator.
    EXPECT_TRUE(fallback.startsWith("BRINDOVEL\n\n\n\n"));
    // 900 comes from "total" and the text "1.5" is read as a number, both printed with two comma
    // decimals.
    EXPECT_TRUE(fallback.contains("TOTAL FC :             900,00 FC\nTOTAL USD :               1,50 $\n"));
    EXPECT_TRUE(fallback.endsWith("================================"));
    // When both exist, "total_cdf" (700) wins over "total" (2).
    EXPECT_TRUE(ReportPageState::composeDailyReport(json::parse(R"({"products": [], "total_cdf": 700, "total": 2})"),
                                                    CompanyIdentity{}, now, std::nullopt)
                    .contains("TOTAL FC :             700,00 FC"));

    // A total too wide for the line goes under its label.
    EXPECT_TRUE(ReportPageState::composeDailyReport(json::parse(R"({"products": [], "totaux_par_devise": {"CDF": 1e17}})"),
                                                    CompanyIdentity{}, now, std::nullopt)
                    .contains("TOTAL FC :\n100000000000000000,00 FC\n"));

    // A successful status with only a message and no products still throws, so no empty report is
    // printed.
    EXPECT_THROW(ReportPageState::composeDailyReport(json::parse(R"({"status": "success", "message": "Aucune activité ouverte."})"),
                                                     company, now, std::nullopt),
                 AppError);
}
