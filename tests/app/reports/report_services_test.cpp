// The report services against the demo back office: which sales each request asks about (activity
// and cashier), what the back office receives, the cancellation in and out of scope, and today's
// summary in two currencies.

#include "report_fixture.h"

#include "services/daily_report_service.h"
#include "services/debug_log_service.h"
#include "services/report_service.h"
#include "services/today_sales_service.h"

#include <QTimer>

using nlohmann::json;

namespace {

// Registering at static initialisation hands the environment to GoogleTest, which owns it; the
// pointer only makes the call run.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

// Returns the last debug log line with everything up to and including the first "] " cut off. Any
// later "] " stays, because section() runs to the end of the line. With no logs it returns an
// empty string.
QString lastLogLine()
{
    const QStringList logs = DebugLogService::getLogs();
    return logs.isEmpty() ? QString() : logs.back().section(QStringLiteral("] "), 1);
}

// One till setup for the scope test. An empty query still means a request is sent, with no
// parameters, while nullptr means nothing is sent.
struct ScopeCase {
    const char* name;
    bool manual;
    bool openActivity;
    bool cashier;
    const char* query;  // what each report request carries; nullptr: no request at all
};

} // namespace

TEST(ReportServicesTest, EveryReportRequestCarriesTheTillsScope)
{
    const QString activity = ReportFixture::kActivity;
    // Cashier 2 is active wherever a cashier is set. The activity filter appears only in manual
    // mode with an open activity, and always before caissier_id.
    const ScopeCase cases[] = {
        {"automatic", false, false, false, ""},
        {"automatic, cashier", false, false, true, "?caissier_id=2"},
        {"manual, open activity", true, true, false, "?activity_id=ac7e0000-0000-4000-8000-000000000001"},
        {"manual, open activity, cashier", true, true, true,
         "?activity_id=ac7e0000-0000-4000-8000-000000000001&caissier_id=2"},
        {"manual, no activity", true, false, false, nullptr},
        {"manual, no activity, cashier", true, false, true, nullptr},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case resets the server and its log, so each case counts only its own
        // three requests.
        ReportFixture f;
        if (c.manual)
            f.setManualMode(c.openActivity);
        if (c.cashier)
            f.setActiveCashier(2, QStringLiteral("Jean-Baptiste"));
        const QString mode = c.manual ? QStringLiteral("manuel") : QStringLiteral("automatique");
        // The expected log labels: the cashier name or AUCUN, and for a missing activity NON
        // FILTRÉE in the last-sales log but AUCUNE in the today's-sales log.
        const QString cashierName = c.cashier ? QStringLiteral("Jean-Baptiste") : QStringLiteral("AUCUN");
        const QString api = f.server.siteRoot() + QStringLiteral("/api");

        const std::vector<json> sales = awaitTask(ReportService::getLastSales());
        // Nothing was sold, so every case expects an empty list.
        EXPECT_TRUE(sales.empty());
        if (c.query) {
            EXPECT_EQ(lastLogLine(), QStringLiteral("🔎 [Dernières ventes] mode=%1 | caissier=%2 | activité=%3 | URL=%4")
                                         .arg(mode, cashierName, c.openActivity ? activity : QStringLiteral("NON FILTRÉE"),
                                              api + QStringLiteral("/get_last_sales.php") + QString::fromLatin1(c.query)));
        } else {
            EXPECT_EQ(lastLogLine(), QStringLiteral("🔎 [Dernières ventes] Mode manuel : aucune activité ouverte."));
        }

        const json report = awaitTask(DailyReportService::getReport());
        if (c.query) {
            EXPECT_EQ(report["status"], "success");
            EXPECT_TRUE(report["products"].is_array());
        } else {
            // Without an open activity the daily report returns the service's fixed answer instead
            // of asking the back office.
            EXPECT_EQ(report, DailyReportService::noOpenActivityAnswer());
            EXPECT_EQ(lastLogLine(), QStringLiteral("🔎 [Rapport journalier] Mode manuel : aucune activité ouverte."));
        }

        const std::optional<TodaySalesModel> today = awaitTask(TodaySalesService::fetchTodaySales());
        // Today's summary is empty exactly when no request is expected.
        EXPECT_EQ(today.has_value(), c.query != nullptr);
        if (c.query) {
            EXPECT_EQ(lastLogLine(), QStringLiteral("🔎 [Ventes du jour] mode=%1 | caissier=%2 | activité=%3 | URL=%4")
                                         .arg(mode, cashierName, c.openActivity ? activity : QStringLiteral("AUCUNE"),
                                              api + QStringLiteral("/get_today_sales_summary.php") + QString::fromLatin1(c.query)));
        } else {
            EXPECT_EQ(lastLogLine(), QStringLiteral("❌ [Ventes du jour] aucune activité ouverte trouvée."));
        }

        for (const char* endpoint : {"get_last_sales.php", "get_daily_report.php", "get_today_sales_summary.php"}) {
            const json requests = f.server.requests(QString::fromLatin1(endpoint));
            ASSERT_EQ(requests.size(), c.query ? 1u : 0u) << endpoint;
            if (!c.query)
                continue;
            EXPECT_EQ(requests[0]["method"], "GET");
            // The expected query drops the leading "?"; in the first case both sides are empty.
            EXPECT_EQ(QString::fromStdString(requests[0]["query"].get<std::string>()),
                      QString::fromLatin1(c.query).mid(1)) << endpoint;
            // Every request must carry a non-empty API token header.
            EXPECT_FALSE(requests[0]["headers"].value("X-API-TOKEN", std::string()).empty()) << endpoint;
        }
    }
}

TEST(ReportServicesTest, MissingTokenOrUserFailsBeforeAnyRequest)
{
    ReportFixture f;
    f.setManualMode(true);
    // The token stays; only the user id is removed.
    f.platform.preferences().remove(session::kUserIdKey);
    // Returns the message of the AppError the task throws, or an empty string if the task
    // completes.
    const auto failure = [](auto task) {
        try {
            awaitTask(std::move(task));
        } catch (const AppError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(ReportService::getLastSales()), "Identifiant utilisateur manquant");
    EXPECT_EQ(failure(DailyReportService::getReport()), "Identifiant utilisateur manquant");
    EXPECT_EQ(failure(ReportService::cancelSale(QStringLiteral("x"))), "Identifiant utilisateur manquant");
    // Today's summary does not throw: it returns no value and logs the reason.
    EXPECT_FALSE(awaitTask(TodaySalesService::fetchTodaySales()));
    EXPECT_EQ(lastLogLine(), "❌ [Ventes du jour] user_id absent en mode manuel.");

    // With both the token and the user id missing, the token message wins, so the token is checked
    // first.
    f.platform.preferences().remove(session::kApiTokenKey);
    EXPECT_EQ(failure(ReportService::getLastSales()), "Token manquant");
    EXPECT_EQ(failure(DailyReportService::getReport()), "Token manquant");
    EXPECT_EQ(failure(ReportService::cancelSale(QStringLiteral("x"))), "Token manquant");
    // None of the failures above reached the back office.
    EXPECT_TRUE(f.server.requests(QStringLiteral(".php")).empty());
}

TEST(ReportServicesTest, AnswersThatAreNotSuccessFailWithTheirOwnWords)
{
    ReportFixture f;
    const auto failure = [](auto task) {
        try {
            awaitTask(std::move(task));
        } catch (const AppError& error) {
            return error.message();
        }
        return QString();
    };
    f.server.addFault({{"kind", "refusal"}, {"endpoint", "get_last_sales.php"}, {"count", 1}});
    // A refusal of the last sales gives the generic API error, while a failing server status gives
    // the generic server error.
    EXPECT_EQ(failure(ReportService::getLastSales()), "Erreur API");
    f.server.addFault({{"kind", "status"}, {"endpoint", "get_last_sales.php"}, {"count", 1}});
    EXPECT_EQ(failure(ReportService::getLastSales()), "Erreur serveur");
    f.server.addFault({{"kind", "status"}, {"endpoint", "get_daily_report.php"}, {"count", 1}});
    // The daily report instead names the status and quotes the start of the server's JSON body.
    EXPECT_TRUE(failure(DailyReportService::getReport()).startsWith("Erreur serveur (500) : {"));
    f.server.addFault({{"kind", "html"}, {"endpoint", "get_daily_report.php"}, {"count", 1}});
    EXPECT_EQ(failure(DailyReportService::getReport()), "Réponse invalide du serveur");
    f.server.addFault({{"kind", "not_json"}, {"endpoint", "cancel_sale.php"}, {"count", 1}});
    EXPECT_EQ(failure(ReportService::cancelSale(QStringLiteral("x"))), "Réponse invalide du serveur");
    // A refusal's own words are kept; an error page is not repeated to the user, only its status.
    f.server.addFault({{"kind", "status"}, {"endpoint", "cancel_sale.php"}, {"count", 1}});
    EXPECT_EQ(failure(ReportService::cancelSale(QStringLiteral("x"))), "Erreur serveur : Erreur interne du serveur (simulée).");
    f.server.addFault({{"kind", "canned"}, {"endpoint", "cancel_sale.php"}, {"count", 1}, {"http_status", 502},
                       {"content_type", "text/html"}, {"body", "<html><body>Bad Gateway</body></html>"}});
    EXPECT_EQ(failure(ReportService::cancelSale(QStringLiteral("x"))), "Erreur serveur : HTTP 502");

    f.server.addFault({{"kind", "status"}, {"endpoint", "get_today_sales_summary.php"}, {"count", 1}});
    // Failures of today's summary only log, and each kind of failure leaves its own prefix.
    EXPECT_FALSE(awaitTask(TodaySalesService::fetchTodaySales()));
    EXPECT_TRUE(lastLogLine().startsWith("❌ [Ventes du jour] HTTP 500 : ")) << lastLogLine().toStdString();
    f.server.addFault({{"kind", "refusal"}, {"message", "Compte suspendu"}, {"endpoint", "get_today_sales_summary.php"}, {"count", 1}});
    EXPECT_FALSE(awaitTask(TodaySalesService::fetchTodaySales()));
    EXPECT_TRUE(lastLogLine().startsWith("❌ [Ventes du jour] réponse API : ")) << lastLogLine().toStdString();
    // The client tries a dropped request twice by itself.
    f.server.addFault({{"kind", "drop"}, {"endpoint", "get_today_sales_summary.php"}, {"count", 2}});
    EXPECT_FALSE(awaitTask(TodaySalesService::fetchTodaySales()));
    // With both attempts dropped, the fetch ends in the error log line.
    EXPECT_TRUE(lastLogLine().startsWith("❌ Erreur récupération ventes du jour : ")) << lastLogLine().toStdString();
}

// One cancellation setup: activeCashier 0 leaves no cashier set, and saleInActivity files the sale
// under the open activity.
struct CancelCase {
    const char* name;
    bool manual;
    qint64 activeCashier;       // 0: none
    qint64 saleCashier;
    bool saleInActivity;
    const char* expectedBody;   // the form the back office receives (sale id first)
    const char* refusal;        // nullptr: accepted
};

TEST(ReportServicesTest, CancellationIsRefusedOutsideTheScopeAndMarksTheLocalSaleOnlyWhenAccepted)
{
    // The body adds activity_id only in manual mode and caissier_id only when a cashier is active,
    // whoever recorded the sale. The refusals come from the back office, which compares these
    // filters with the sale's own cashier and activity.
    const CancelCase cases[] = {
        {"own sale", false, 1, 1, false, "&caissier_id=1", nullptr},
        {"no cashier", false, 0, 2, false, "", nullptr},
        {"another cashier's sale", false, 1, 2, false, "&caissier_id=1",
         "Cette vente a été enregistrée par un autre caissier."},
        {"sale of the open activity", true, 1, 1, true,
         "&activity_id=ac7e0000-0000-4000-8000-000000000001&caissier_id=1", nullptr},
        {"sale outside the open activity", true, 0, 1, false, "&activity_id=ac7e0000-0000-4000-8000-000000000001",
         "Cette vente n'appartient pas à l'activité en cours."},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReportFixture f;
        if (c.manual)
            f.setManualMode(true);
        if (c.activeCashier)
            f.setActiveCashier(c.activeCashier, c.activeCashier == 1 ? QStringLiteral("Awa") : QStringLiteral("Jean-Baptiste"));
        const QString id = ReportFixture::saleId(1);
        // Only caissierId differs from the defaults.
        ReportSale sale{.id = id, .caissierId = c.saleCashier};
        if (c.saleInActivity)
            sale.activityId = ReportFixture::kActivity;
        f.sell({sale});

        const json answer = awaitTask(ReportService::cancelSale(id));
        const json requests = f.server.requests(QStringLiteral("cancel_sale.php"));
        // Exactly one cancel request is sent per case, whether it is accepted or refused.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0]["headers"]["Content-Type"], "application/x-www-form-urlencoded");
        EXPECT_EQ(QString::fromStdString(requests[0]["body"].get<std::string>()),
                  QStringLiteral("id_local=") + id + QString::fromLatin1(c.expectedBody));
        if (c.refusal) {
            EXPECT_EQ(answer["status"], "error");
            EXPECT_EQ(answer["message"], c.refusal);
            // A refusal leaves the local sale completed.
            EXPECT_EQ(f.localStatus(id), "completed");
        } else {
            EXPECT_EQ(answer["status"], "success");
            EXPECT_EQ(f.localStatus(id), "cancelled");
            EXPECT_EQ(lastLogLine(), QStringLiteral("Vente %1 marquée cancelled dans SQLite.").arg(id));
            // Once cancelled, the sale no longer appears among the last sales.
            EXPECT_TRUE(awaitTask(ReportService::getLastSales()).empty());
        }
    }
}

TEST(ReportServicesTest, CancellationWithoutOpenActivityInManualModeSendsNothing)
{
    ReportFixture f;
    f.setManualMode(false);
    try {
        // Manual mode without an activity must throw before any request is sent.
        awaitTask(ReportService::cancelSale(ReportFixture::saleId(1)));
        ADD_FAILURE() << "cancelled without an open activity";
    } catch (const AppError& error) {
        EXPECT_EQ(error.message(), "Impossible d'annuler : aucune activité n'est ouverte.");
    }
    EXPECT_TRUE(f.server.requests(QStringLiteral("cancel_sale.php")).empty());
}

TEST(ReportServicesTest, CancellationAcceptedAfterASignOutLeavesTheLocalStoreAlone)
{
    ReportFixture f;
    const QString id = ReportFixture::saleId(1);
    f.sell({{.id = id}});
    // The cancel answer is delayed 0.3 s, and the timer removes the token 100 ms in, while the
    // request is still pending.
    f.server.addFault({{"kind", "slow"}, {"seconds", 0.3}, {"endpoint", "cancel_sale.php"}, {"count", 1}});
    // The merchant signs out while the back office is answering.
    QTimer::singleShot(100, [&f] { f.platform.preferences().remove(session::kApiTokenKey); });
    try {
        awaitTask(ReportService::cancelSale(id));
        ADD_FAILURE() << "the cancellation reported success into another session";
    } catch (const AppError& error) {
        // The answer arrives after the token is gone, so the service reports a changed session
        // instead of success.
        EXPECT_EQ(error.message(), "Session changée pendant l'opération");
    }
    // The accepted cancellation is not applied to the local sale either.
    EXPECT_EQ(f.localStatus(id), "completed");
}

TEST(ReportServicesTest, TodaysSummaryKeepsEachCurrencyApart)
{
    ReportFixture f;
    // 2 × 3500 + 15000 = 22000 CDF over two tickets gives an average of 11000; 4 × 1.25 = 5 USD is
    // kept in its own total.
    f.sell({{.id = ReportFixture::saleId(1), .quantity = 2, .price = 3500},
            {.id = ReportFixture::saleId(2), .productName = QStringLiteral("Poulet braisé"), .quantity = 1, .price = 15000},
            {.id = ReportFixture::saleId(3), .currency = QStringLiteral("USD"), .quantity = 4, .price = 1.25}});
    const std::optional<TodaySalesModel> today = awaitTask(TodaySalesService::fetchTodaySales());
    ASSERT_TRUE(today);
    EXPECT_EQ(today->tickets, 3);
    // One entry per currency, with CDF first.
    ASSERT_EQ(today->totauxParDevise.size(), 2u);
    EXPECT_EQ(today->totauxParDevise[0].devise, "CDF");
    EXPECT_DOUBLE_EQ(today->totauxParDevise[0].totalVendu, 22000);
    EXPECT_DOUBLE_EQ(today->totauxParDevise[0].moyenneTicket, 11000);
    EXPECT_EQ(today->totauxParDevise[1].devise, "USD");
    EXPECT_DOUBLE_EQ(today->totauxParDevise[1].totalVendu, 5);
    EXPECT_EQ(today->topProduit, "Primus 72 cl");
    // Primus 72 cl counts 2 + 4 = 6, because the USD sale keeps the default product, against 1
    // Poulet braisé.
    EXPECT_EQ(today->topQuantite, 6);
    // sell() dated the three sales 10:00, 10:01 and 10:02.
    EXPECT_EQ(today->premiereVente, "10:00");
    EXPECT_EQ(today->derniereVente, "10:02");
    const json request = f.server.requests(QStringLiteral("get_today_sales_summary.php"))[0];
    EXPECT_EQ(request["headers"]["Accept"], "application/json");
}
