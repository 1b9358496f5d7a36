// Reports computed from the sales received, their scopes, the cancellation and the sale details.

#include "support/backoffice_test.h"

#include <QDate>

namespace {

class ReportTest : public BackofficeTest {
protected:
    // Every report test starts from the seed, so that today's figures are its own.
    void SetUp() override { resetBackoffice(); }

    // Today's date as yyyy-MM-dd, then T and `time`, the same layout nowText() and daysAgo() give,
    // so today("09:15:00.000") falls on the current day.
    static QString today(const QString& time)
    {
        return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + time;
    }

    // Cancellation is posted form-encoded with the merchant's token; the JSON form is refused, as
    // the cancellation test checks.
    HttpResult cancel(const QByteArray& form, const QString& email = demoEmail)
    {
        return http().post(QStringLiteral("/api/cancel_sale.php"), form, "application/x-www-form-urlencoded",
                           withToken(email));
    }

    // Subtotals: primus 3500 × 2 = 7000, poulet 15000 × 1 = 15000, cafe 2000 × 3 = 6000, all in
    // CDF by default.
    static const SaleLine primus;
    static const SaleLine poulet;
    static const SaleLine cafe;
};

const SaleLine ReportTest::primus{18, QStringLiteral("Primus 72 cl"), 3500.0, 2};
const SaleLine ReportTest::poulet{26, QStringLiteral("Poulet braisé"), 15000.0, 1};
const SaleLine ReportTest::cafe{1, QStringLiteral("Café noir"), 2000.0, 3};

TEST_F(ReportTest, FiguresCountTodaysCompletedSalesOnly)
{
    const QString cancelled = newId();
    // Four sales of today and one of yesterday; the cafe sale is cancelled below, so only three
    // tickets count.
    ASSERT_EQ(uploadSales({
                  saleEntry({.date = today("09:15:00.000"), .lines = {primus}}),
                  saleEntry({.vat = true, .date = today("10:30:00.000"), .lines = {poulet}}),
                  saleEntry({.id = cancelled, .cashierId = 2, .cashierName = QStringLiteral("Jean-Baptiste"),
                             .date = today("11:45:00.000"), .lines = {cafe}}),
                  saleEntry({.cashierId = 2, .cashierName = QStringLiteral("Jean-Baptiste"),
                             .currency = QStringLiteral("USD"), .date = today("12:00:00.000"),
                             .lines = {{18, QStringLiteral("Primus 72 cl"), 1.25, 4}}}),
                  saleEntry({.date = daysAgo(1), .lines = {poulet}}),
              }).json()["status"], "success");
    ASSERT_EQ(cancel("id_local=" + cancelled.toUtf8() + "&caissier_id=2").json()["status"], "success");

    const Json daily = apiGet(QStringLiteral("/get_daily_report.php")).json();
    EXPECT_EQ(daily["status"], "success");
    EXPECT_EQ(daily["tickets"], 3);
    // CDF: primus 7000 plus poulet with 16% VAT, 15000 + 2400 = 17400, gives 24400. USD: 1.25 × 4
    // = 5. The cancelled cafe sale and yesterday's poulet stay out.
    EXPECT_EQ(daily["totaux_par_devise"], Json({{"CDF", 24400.0}, {"USD", 5.0}}));
    EXPECT_EQ(daily["total_cdf"], 24400.0);
    EXPECT_EQ(daily["total_usd"], 5.0);
    // The combined total counts each dollar at 2850 CDF.
    EXPECT_EQ(daily["total"], 24400.0 + 5.0 * 2850.0);
    // Primus quantities add across currencies, 2 + 4 = 6; the cancelled cafe is absent.
    EXPECT_EQ(daily["products"], Json::parse(R"([{"nom_produit":"Primus 72 cl","total_qte":6},
                                                 {"nom_produit":"Poulet braisé","total_qte":1}])"));

    const Json summary = apiGet(QStringLiteral("/get_today_sales_summary.php")).json();
    EXPECT_EQ(summary["status"], "success");
    EXPECT_EQ(summary["tickets"], 3);
    EXPECT_DOUBLE_EQ(summary["total_vendu"].get<double>(), 24400.0 + 5.0 * 2850.0);
    // The average divides the combined total by the three tickets.
    EXPECT_DOUBLE_EQ(summary["moyenne_ticket"].get<double>(), (24400.0 + 5.0 * 2850.0) / 3);
    EXPECT_EQ(summary["premiere_vente"], "09:15");
    EXPECT_EQ(summary["derniere_vente"], "12:00");
    EXPECT_EQ(summary["top_produit"], "Primus 72 cl");
    EXPECT_EQ(summary["top_quantite"], 6);
    ASSERT_EQ(summary["totaux_par_devise"].size(), 2u);
    EXPECT_EQ(summary["totaux_par_devise"][0]["devise"], "CDF");
    EXPECT_EQ(summary["totaux_par_devise"][0]["tickets"], 2);
    EXPECT_EQ(summary["totaux_par_devise"][0]["total_vendu"], 24400.0);
    // 24400 over the two CDF tickets.
    EXPECT_EQ(summary["totaux_par_devise"][0]["moyenne_ticket"], 12200.0);
    EXPECT_EQ(summary["totaux_par_devise"][1]["devise"], "USD");
    EXPECT_EQ(summary["totaux_par_devise"][1]["total_vendu"], 5.0);

    // Scoped to one cashier.
    const Json awa = apiGet(QStringLiteral("/get_daily_report.php?caissier_id=1")).json();
    EXPECT_EQ(awa["tickets"], 2);
    // Cashier 1 has only the primus and poulet sales, yet the daily report keeps a USD entry at
    // zero.
    EXPECT_EQ(awa["totaux_par_devise"], Json({{"CDF", 24400.0}, {"USD", 0.0}}));
    const Json jeanBaptiste = apiGet(QStringLiteral("/get_today_sales_summary.php?caissier_id=2")).json();
    EXPECT_EQ(jeanBaptiste["tickets"], 1);
    // Cashier 2's only completed sale is in USD, so the summary lists one currency and no zero CDF
    // entry.
    ASSERT_EQ(jeanBaptiste["totaux_par_devise"].size(), 1u);
    EXPECT_EQ(jeanBaptiste["totaux_par_devise"][0]["devise"], "USD");

    // A non-numeric cashier id is refused with HTTP 400.
    EXPECT_EQ(apiGet(QStringLiteral("/get_daily_report.php?caissier_id=abc")).status, 400);
}

TEST_F(ReportTest, AnActivityScopeCoversTheActivityWhateverTheDay)
{
    const QString activity = newId();
    const QString otherActivity = newId();
    // The activity holds yesterday's primus and today's cafe; the poulet belongs to another
    // activity.
    uploadSales({saleEntry({.activityId = activity, .date = daysAgo(1), .lines = {primus}}),
                 saleEntry({.cashierId = 2, .cashierName = QStringLiteral("Jean-Baptiste"), .activityId = activity,
                            .date = today("08:00:00.000"), .lines = {cafe}}),
                 saleEntry({.activityId = otherActivity, .lines = {poulet}})});

    const QString scope = QStringLiteral("?activity_id=") + activity;
    const Json daily = apiGet(QStringLiteral("/get_daily_report.php") + scope).json();
    EXPECT_EQ(daily["tickets"], 2);
    EXPECT_EQ(daily["activity_id"], activity.toStdString());
    // 7000 + 6000: the activity scope ignores the day, unlike the unscoped daily report.
    EXPECT_EQ(daily["totaux_par_devise"]["CDF"], 13000.0);
    EXPECT_EQ(apiGet(QStringLiteral("/get_today_sales_summary.php") + scope).json()["tickets"], 2);
    EXPECT_EQ(apiGet(QStringLiteral("/get_today_sales_summary.php") + scope + QStringLiteral("&caissier_id=2"))
                  .json()["tickets"],
              1);
    const Json last = apiGet(QStringLiteral("/get_last_sales.php") + scope).json();
    ASSERT_EQ(last["sales"].size(), 2u);
    EXPECT_EQ(last["sales"][0]["caissier_id"], 2); // today's comes before yesterday's
}

TEST_F(ReportTest, LastSalesAreTheNewestCompletedOnesOfTheScope)
{
    QList<Json> sales;
    QStringList ids;
    // Seven cafe sales from 08:00 to 14:00, each 6000 CDF; only the 14:00 one has VAT.
    for (int hour = 8; hour < 15; ++hour) {
        ids << newId();
        sales << saleEntry({.id = ids.back(), .cashierId = 3, .cashierName = QStringLiteral("Mireille"), .vat = hour == 14,
                            .date = today(QStringLiteral("%1:00:00.000").arg(hour, 2, 10, QLatin1Char('0'))),
                            .lines = {cafe}});
    }
    uploadSales(sales);
    // ids[5], the 13:00 sale, is cancelled without a cashier id.
    cancel("id_local=" + ids[5].toUtf8());

    const Json answer = apiGet(QStringLiteral("/get_last_sales.php?caissier_id=3")).json();
    EXPECT_EQ(answer["status"], "success");
    ASSERT_EQ(answer["sales"].size(), 5u);
    // Newest first, the cancelled 13:00 sale skipped, and at most five, so the 08:00 sale ids[0]
    // falls off.
    const QStringList expected = {ids[6], ids[4], ids[3], ids[2], ids[1]};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(answer["sales"][i]["id_local"], expected[i].toStdString()) << i;
    // 6000 plus 16% VAT, which is 960.
    EXPECT_EQ(answer["sales"][0]["total_ttc"], 6960.0); // with VAT
    EXPECT_EQ(answer["sales"][1]["total_ttc"], 6000.0);
    EXPECT_EQ(answer["sales"][0]["devise_principale_vente"], "CDF");
    // Cashier 1 has no sales after the reset.
    EXPECT_TRUE(apiGet(QStringLiteral("/get_last_sales.php?caissier_id=1")).json()["sales"].empty());
}

TEST_F(ReportTest, CancellationHoldsToItsScopeAndIsFormEncoded)
{
    const QString activity = newId();
    const QString id = newId();
    uploadSales({saleEntry({.id = id, .activityId = activity, .lines = {poulet}})});
    const QByteArray sale = "id_local=" + id.toUtf8();

    // Each mismatch is refused with HTTP 200, an error status and its own message, and leaves the
    // sale counted.
    const std::pair<QByteArray, const char*> refused[] = {
        {sale + "&caissier_id=2", "Cette vente a été enregistrée par un autre caissier."},
        {sale + "&activity_id=" + newId().toUtf8(), "Cette vente n'appartient pas à l'activité en cours."},
        {"id_local=" + newId().toUtf8(), "Vente introuvable."},
    };
    for (const auto& [form, message] : refused) {
        const HttpResult answer = cancel(form);
        EXPECT_EQ(answer.status, 200) << form.toStdString();
        EXPECT_EQ(answer.json()["status"], "error") << form.toStdString();
        EXPECT_EQ(answer.json()["message"], message) << form.toStdString();
    }
    // Another merchant cannot see the sale at all, so it gets the not-found message rather than a
    // scope message.
    EXPECT_EQ(cancel(sale, usdEmail).json()["message"], "Vente introuvable.");
    // A form without id_local, or the same request sent as JSON, is a bad request.
    EXPECT_EQ(cancel("activity_id=x").status, 400);
    EXPECT_EQ(http().postJson(QStringLiteral("/api/cancel_sale.php"), {{"id_local", id.toStdString()}}, withToken()).status,
              400);
    // Still one ticket: none of the refusals cancelled the sale.
    EXPECT_EQ(apiGet(QStringLiteral("/get_daily_report.php")).json()["tickets"], 1);

    // Matching activity and cashier let the cancellation through.
    const Json cancelled = cancel(sale + "&activity_id=" + activity.toUtf8() + "&caissier_id=1").json();
    EXPECT_EQ(cancelled["status"], "success");
    // Repeating it succeeds and flags already_cancelled instead of failing.
    const Json again = cancel(sale).json();
    EXPECT_EQ(again["status"], "success");
    EXPECT_EQ(again["already_cancelled"], true);
    EXPECT_EQ(apiGet(QStringLiteral("/get_sale_details.php?id_local=") + id).json()["vente"]["status"], "cancelled");
    EXPECT_EQ(apiGet(QStringLiteral("/get_daily_report.php")).json()["tickets"], 0);
}

TEST_F(ReportTest, SaleDetailsGiveTheSaleAsTheTillSentIt)
{
    // One sale of primus and poulet with VAT, so tva_rate is 16.0.
    const Json entry = saleEntry({.vat = true, .lines = {primus, poulet}});
    const QString id = QString::fromStdString(entry["vente"]["id"]);
    uploadSales({entry});

    const Json details = apiGet(QStringLiteral("/get_sale_details.php?id_local=") + id).json();
    EXPECT_EQ(details["status"], "success");
    Json expectedSale = entry["vente"];
    EXPECT_EQ(details["vente"], expectedSale);
    // The rate must stay a JSON real, as the till sent it, and not become the integer 16.
    EXPECT_TRUE(details["vente"]["tva_rate"].is_number_float());
    EXPECT_EQ(details["items"], entry["items"]);

    // The sale belongs to the demo merchant, so another merchant's token gets an error.
    EXPECT_EQ(apiGet(QStringLiteral("/get_sale_details.php?id_local=") + id, usdEmail).json()["status"], "error");
    EXPECT_EQ(apiGet(QStringLiteral("/get_sale_details.php?id_local=") + newId()).json()["message"], "Vente introuvable.");
    // Without id_local the request is refused with HTTP 400.
    EXPECT_EQ(apiGet(QStringLiteral("/get_sale_details.php")).status, 400);
}

} // namespace
