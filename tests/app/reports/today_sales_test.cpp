// Today's sales: the figures as the back office sends them (numbers or text), their money texts, and
// the screen: two currencies, no connection, and the refresh when the network comes back.

#include "report_fixture.h"

#include "pages/reports/today_sales_page.h"
#include "pages/reports/today_sales_page_state.h"
#include "support/screenshot.h"
#include "ui/fitted_label.h"

#include <QLabel>
#include <QStackedLayout>

#include <QTest>

using nlohmann::json;

namespace {

// Registers the shared back-office environment with GoogleTest, which takes ownership. The pointer
// is kept only so the call runs during static initialisation.
const auto* const backofficeEnvironment = ::testing::AddGlobalTestEnvironment(new BackofficeEnvironment);

QString shown(const QWidget& page, const char* name)
{
    const auto* label = page.findChild<FittedLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

bool showsOnly(const QWidget& page, const QString& text)
{
    const auto* label = page.findChild<QLabel*>(QStringLiteral("offlineText"));
    // isVisibleTo(&page) asks whether the offline label would show within the page, so the check
    // works although the page is never shown.
    return label && label->isVisibleTo(&page) && label->text() == text;
}

} // namespace

TEST(TodaySalesTest, FiguresAreReadFromNumbersOrText)
{
    // Worked reading: "12" gives 12 tickets, "2500.5" is parsed, 7.9 is cut to 7 and a missing
    // last sale gives "". In the currency list the stray text "bruit" is skipped, "usd" is
    // upper-cased and "EUR" becomes CDF, leaving two entries.
    const TodaySalesModel model = TodaySalesModel::fromJson(json::parse(R"({
        "tickets": "12", "total_vendu": "2500.5", "moyenne_ticket": 208.375, "premiere_vente": "08:10",
        "top_produit": "Primus", "top_quantite": 7.9,
        "totaux_par_devise": [{"devise": "usd", "total_vendu": 5}, "bruit", {"devise": "EUR", "moyenne_ticket": "3"}]})"));
    EXPECT_EQ(model.tickets, 12);
    EXPECT_EQ(model.totalVendu, 2500.5);
    EXPECT_EQ(model.premiereVente, "08:10");
    EXPECT_EQ(model.derniereVente, "");
    EXPECT_EQ(model.topQuantite, 7);
    ASSERT_EQ(model.totauxParDevise.size(), 2u);
    EXPECT_EQ(model.totauxParDevise[0].devise, "USD");
    EXPECT_EQ(model.totauxParDevise[1].devise, "CDF");
    EXPECT_EQ(model.totauxParDevise[1].moyenneTicket, 3);

    // Only whole-number text counts, so "12.0" reads as 0 tickets. An object in place of the list
    // gives no currency totals.
    EXPECT_EQ(TodaySalesModel::fromJson(json::parse(R"({"tickets": "12.0"})")).tickets, 0);
    EXPECT_TRUE(TodaySalesModel::fromJson(json::parse(R"({"totaux_par_devise": {"CDF": 1}})")).totauxParDevise.empty());

    // Francs are rounded to whole units with a space between thousands (1234567.5 gives "1 234 568
    // FC"). Dollars keep two comma decimals, EUR is written as francs, and a negative amount keeps
    // its sign: -4321.456 gives "-4 321 FC".
    const struct {
        const char* currency;
        double amount;
        const char* text;
    } money[] = {{"CDF", 1234567.5, "1 234 568 FC"}, {"USD", 12.3, "12,30 USD"}, {"CDF", 999, "999 FC"},
                 {"EUR", 1000, "1 000 FC"},         {"CDF", -4321.456, "-4 321 FC"}};
    for (const auto& m : money)
        EXPECT_EQ(TodaySalesPageState::formatCurrency(m.currency, m.amount), m.text);
}

TEST(TodaySalesTest, ScreenShowsEachCurrencyAndTheDetails)
{
    ReportFixture f;
    // Worked figures: 2 × 3500 + 1 × 15000 = 22 000 FC over two franc tickets gives an 11 000 FC
    // average. 4 × 1.25 = 5,00 USD over one dollar ticket. The first and third lines share the
    // default product, 2 + 4 = 6, which makes it the top product.
    f.sell({{.id = ReportFixture::saleId(1), .quantity = 2, .price = 3500},
            {.id = ReportFixture::saleId(2), .productName = QStringLiteral("Poulet braisé"), .quantity = 1, .price = 15000},
            {.id = ReportFixture::saleId(3), .currency = QStringLiteral("USD"), .quantity = 4, .price = 1.25}});
    TodaySalesPage page;
    page.resize(420, 760);
    // The summary loads asynchronously. Waiting up to 5 s for the ticket count lets it arrive
    // before the other cards are read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(page, "ticketsCardValue") == QStringLiteral("3"); }, 5000));
    EXPECT_EQ(shown(page, "totalCardValue"), "22 000 FC • 5,00 USD");
    EXPECT_EQ(shown(page, "averageCardValue"), "11 000 FC • 5,00 USD");
    EXPECT_EQ(shown(page, "topCardValue"), "6");
    QStringList details;
    for (QLabel* label : page.findChildren<QLabel*>())
        details << label->text();
    EXPECT_TRUE(details.contains("10:00"));
    EXPECT_TRUE(details.contains("10:02"));
    EXPECT_TRUE(details.contains("Primus 72 cl (6)"));
    screenshots::save(page, "today_sales_two_currencies");
}

TEST(TodaySalesTest, NoSummaryReadsConnectionRequiredUntilTheNetworkComesBack)
{
    ReportFixture f;
    // The next two summary requests are dropped, so the page's first load fails and only the
    // connection text is shown.
    f.server.addFault({{"kind", "drop"}, {"endpoint", "get_today_sales_summary.php"}, {"count", 2}});
    auto page = std::make_unique<TodaySalesPage>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsOnly(*page, QStringLiteral("Connexion internet requise")); }, 5000));

    // Going offline loads nothing; coming back loads again.
    f.platform.connectivity().set(Connectivity::None);
    f.platform.connectivity().set(Connectivity::Online);
    // After the network comes back, the empty summary shows 0 tickets and "-" on the top-product
    // card.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(*page, "ticketsCardValue") == QStringLiteral("0"); }, 5000));
    EXPECT_EQ(shown(*page, "topCardValue"), "-");
    // The request count is taken now so the end of the test can show that the destroyed page sent
    // no more.
    const size_t asked = f.server.requests(QStringLiteral("get_today_sales_summary.php")).size();

    // A closed screen follows the network no more.
    page.reset();
    f.platform.connectivity().set(Connectivity::Online);
    // The 100 ms wait gives any queued request time to reach the server before counting.
    QTest::qWait(100);
    EXPECT_EQ(f.server.requests(QStringLiteral("get_today_sales_summary.php")).size(), asked);
}

TEST(TodaySalesTest, ManualModeWithoutActivityAsksNothing)
{
    ReportFixture f;
    // With this fixture setting the page shows the connection text without sending any summary
    // request, unlike the dropped-request case.
    f.setManualMode(false);
    TodaySalesPage page;
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsOnly(page, QStringLiteral("Connexion internet requise")); }, 5000));
    EXPECT_TRUE(f.server.requests(QStringLiteral("get_today_sales_summary.php")).empty());
}
