// The till's catalogue: category chips, filters, the search (accents and case aside, every category,
// Enter for the only match), the picture memo and the currency settings it reloads.

#include "till_fixture.h"

#include "pos/catalogue/product_grid_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Collects each visible product's name in the order VisibleProducts indexes them, so a comparison
// with an expected list checks the order as well as the names.
QStringList names(const VisibleProducts& visible)
{
    QStringList list;
    for (int i = 0; i < visible.size(); ++i)
        list.append(visible.at(i).nom);
    return list;
}

// Six products whose categories are named, absent, blank, padded with spaces or an explicit
// "Autres", so the chip tests below see every way a category can be stored.
struct CatalogueTill : TillFixture {
    CatalogueTill()
    {
        DBHelper::instance().insertProducts({
            tillProduct(1, "Coca-Cola", QStringLiteral("Bière")),
            tillProduct(2, "Eau Vive", QStringLiteral("eau")),
            tillProduct(3, "Pain", std::nullopt),
            tillProduct(4, "Beignet", QStringLiteral("   ")),
            tillProduct(5, "Primus", QStringLiteral(" Bière ")),
            tillProduct(6, "Colis", QStringLiteral("Autres")),
        });
        // Awaits the till's start-up, so every test begins with a till whose state is ready to
        // read.
        open();
    }
    // Fires the pending search now instead of waiting for it.
    void fireSearchTimer()
    {
        // ASSERT here fails the test but returns only from this helper when no search is pending,
        // that is when searchProduct did not start the debounce timer.
        auto* timer = state->findChild<QTimer*>(QStringLiteral("searchDebounce"));
        ASSERT_TRUE(timer && timer->isActive());
        // Stopped first so that the timer cannot fire again later and run the same filter a second
        // time.
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
};

} // namespace

TEST(TillCatalogueTest, ChipsInCodeUnitOrderWithAutresOnceAndLast)
{
    CatalogueTill till;
    // " Bière " is expected to merge into "Bière". "eau" follows "Bière" because uppercase 'B'
    // (0x42) sorts before lowercase 'e' (0x65). Absent, blank and explicit "Autres" all fold into
    // one last "Autres" chip.
    EXPECT_EQ(till.state->availableCategories(), (QStringList{"Bière", "eau", "Autres"}));
    EXPECT_EQ(till.state->visibleProducts().size(), 6);
}

TEST(TillCatalogueTest, AChipFiltersUntilANameIsTypedWhichLooksInEveryCategory)
{
    CatalogueTill till;
    POSHomePageState& state = *till.state;
    QSignalSpy cleared(&state, &POSHomePageState::searchCleared);
    state.selectCategory(QStringLiteral("Autres"));
    // Pain has no category, Beignet a blank one and Colis an explicit "Autres", and all three are
    // shown under the one chip.
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Pain", "Beignet", "Colis"}));
    state.selectCategory(QStringLiteral("Bière"));
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Primus"}));

    // The Bière chip stays selected, yet a typed name searches every category until it is emptied.
    state.searchProduct(QStringLiteral("EAU"));
    till.fireSearchTimer();
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Eau Vive"})) << "filed under eau, found from Bière";
    EXPECT_EQ(state.categoryShown(), std::nullopt) << "the chips show every category as searched";
    state.searchProduct(QString());
    till.fireSearchTimer();
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Primus"})) << "the chip again once the name goes";
    EXPECT_EQ(state.categoryShown(), QStringLiteral("Bière"));

    // "co" matches Coca-Cola under Bière and Colis under Autres, so both are shown.
    state.searchProduct(QStringLiteral("co"));
    till.fireSearchTimer();
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Colis"}));
    EXPECT_EQ(cleared.count(), 0);
    state.selectCategory(QStringLiteral("Autres")); // a chip tapped while a name is typed: the chip wins
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(state.searchQuery(), QString());
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Pain", "Beignet", "Colis"}));
}

TEST(TillCatalogueTest, SearchIgnoresAccentsAndCase)
{
    // Uses the catalogue without a till. filter returns row indexes into the list given here.
    ProductCatalogue catalogue({tillProduct(1, "Café noir"), tillProduct(2, "CAFÉ AU LAIT"), tillProduct(3, "Œuf dur"),
                                tillProduct(4, "Crème glacée"), tillProduct(5, "Thé à la menthe"), tillProduct(6, "Cafetière")});
    struct Case {
        const char* query;
        std::vector<int> rows;
    };
    // A query is expected to match as one piece inside the folded name: "cafe" finds Cafetière
    // through its prefix, while "crème brûlée" finds nothing although "Crème glacée" shares its
    // first word. "ŒUF" and "oeuf" are expected to fold alike.
    const Case cases[] = {
        {"cafe", {0, 1, 5}},  {"Café", {0, 1, 5}}, {"CAFE AU", {1}},  {"oeuf", {2}},    {"ŒUF", {2}},
        {"creme glacee", {3}}, {"the a la", {4}},   {"thé À", {4}},    {"cafè", {0, 1, 5}}, {"crème brûlée", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(catalogue.filter(QString::fromUtf8(c.query), std::nullopt), c.rows);
    }
}

TEST(TillCatalogueTest, EnterAddsTheOnlyMatchAndEmptiesTheSearchOtherwiseItSaysWhy)
{
    CatalogueTill till;
    POSHomePageState& state = *till.state;
    state.selectCategory(QStringLiteral("Autres"));
    QSignalSpy cleared(&state, &POSHomePageState::searchCleared);

    state.searchProduct(QStringLiteral("co"));
    // Two matches add nothing. The message gives the count, and the filter is applied at once
    // rather than after the debounce.
    EXPECT_FALSE(state.addOnlySearchMatch());
    EXPECT_EQ(till.ui.messages.lastText(), "2 produits correspondent à « co » : touchez celui à ajouter.");
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Colis"})) << "shown at once, not 250 ms later";
    state.searchProduct(QStringLiteral("cocaa"));
    EXPECT_FALSE(state.addOnlySearchMatch());
    EXPECT_EQ(till.ui.messages.lastText(), "Aucun produit ne correspond à « cocaa ».");
    EXPECT_TRUE(state.cart().isEmpty());
    EXPECT_EQ(cleared.count(), 0);

    // A scanner types the name and Enter at once, before the search has waited its 250 ms.
    state.searchProduct(QStringLiteral("PRIMUS"));
    EXPECT_TRUE(state.addOnlySearchMatch());
    ASSERT_EQ(state.cart().lineCount(), 1);
    EXPECT_EQ(state.cart().lines()[0].product.nom, "Primus") << "found outside the chosen category";
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(state.searchQuery(), QString());
    // Emptying the search brings back the Autres chip's list, and the stopped timer keeps the
    // pending keystroke from filtering again later.
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Pain", "Beignet", "Colis"}));
    EXPECT_FALSE(state.findChild<QTimer*>(QStringLiteral("searchDebounce"))->isActive());

    EXPECT_FALSE(state.addOnlySearchMatch()) << "Enter on an empty field adds nothing";
    EXPECT_EQ(state.cart().lineCount(), 1);
}

TEST(TillCatalogueTest, EnterFindsAProductBeyondTheFirstRowsShownAtTheStart)
{
    TillFixture till;
    std::vector<ProductModel> products;
    for (qint64 id = 1; id <= 12; ++id)
        products.push_back(tillProduct(id, QStringLiteral("Article %1").arg(id, 2, 10, QLatin1Char('0'))));
    DBHelper::instance().insertProducts(products);
    till.state = std::make_unique<POSHomePageState>(till.screens);
    till.state->setFirstCatalogueRows(5);
    awaitTask(till.state->start()); // the rest of the catalogue is still on its way
    ASSERT_FALSE(till.state->isCatalogueWhole());
    const std::vector<ProductModel>& shown = till.state->allProducts();
    ASSERT_TRUE(std::none_of(shown.begin(), shown.end(), [](const ProductModel& p) { return p.nom == "Article 12"; }));

    till.state->searchProduct(QStringLiteral("article 12"));
    // Enter finds a product the till has not yet shown, so the lookup cannot rely only on
    // allProducts.
    EXPECT_TRUE(till.state->addOnlySearchMatch());
    ASSERT_EQ(till.state->cart().lineCount(), 1);
    EXPECT_EQ(till.state->cart().lines()[0].product.nom, "Article 12");
}

TEST(TillCatalogueTest, TwoQuickKeystrokesRefilterOnceWithTheLongerText)
{
    CatalogueTill till;
    QSignalSpy refilters(till.state.get(), &POSHomePageState::productsChanged);
    till.state->searchProduct(QStringLiteral("col"));
    till.state->searchProduct(QStringLiteral("cola"));
    // Neither keystroke refilters while the 250 ms debounce is pending.
    EXPECT_EQ(refilters.count(), 0);
    auto* timer = till.state->findChild<QTimer*>(QStringLiteral("searchDebounce"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 250);
    till.fireSearchTimer();
    EXPECT_EQ(refilters.count(), 1);
    // "col" would also match Colis. Only Coca-Cola contains "cola", which shows that the single
    // refilter used the later text.
    EXPECT_EQ(names(till.state->visibleProducts()), (QStringList{"Coca-Cola"}));
    EXPECT_FALSE(timer->isActive());
}

TEST(TillCatalogueTest, EmptyCatalogueHasNoChipsAndNothingToShow)
{
    TillFixture till;
    till.open();
    EXPECT_FALSE(till.state->isLoading());
    EXPECT_TRUE(till.state->availableCategories().isEmpty());
    EXPECT_TRUE(till.state->visibleProducts().isEmpty());
}

// localImageExists remembers each answer. A file that appears after the first question goes unseen
// until replaceProducts clears that memory.
TEST(TillCatalogueTest, PictureMemoHoldsUntilTheProductListIsReplaced)
{
    TillFixture till;
    const QString path = till.platform.root() + "/documents/cola.png";
    ProductModel cola = tillProduct(1, "Coca");
    cola.image = QStringLiteral("uploads/cola.png");
    cola.localImage = path;
    ProductModel plain = tillProduct(2, "Pain");
    DBHelper::instance().insertProducts({cola, plain});
    POSHomePageState& state = till.open();
    // The tiles ask the till's memo whether a downloaded picture exists.
    const auto source = [&](const ProductModel& product) {
        return TilePictureSource::of(product, [&](const QString& file) { return state.localImageExists(file); });
    };

    // With no file on disk, the image path in the upload folder gives a network source. A product
    // with neither path has no picture.
    EXPECT_EQ(source(cola).kind, TilePictureSource::Kind::Network);
    EXPECT_EQ(source(cola).path, "uploads/cola.png");
    EXPECT_EQ(source(plain).kind, TilePictureSource::Kind::None);

    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(source(cola).kind, TilePictureSource::Kind::Network); // still the memo's answer
    // Replacing the list from the store clears the memo, so the next question sees the file that
    // now exists.
    state.replaceProducts(DBHelper::instance().getProducts(1));
    EXPECT_EQ(source(cola).kind, TilePictureSource::Kind::LocalFile);
    EXPECT_EQ(source(cola).path, path);
    EXPECT_FALSE(state.localImageExists(QString()));
}

TEST(TillCatalogueTest, CurrencyRowsOnlyReplaceWhatTheyCarryValidly)
{
    struct Row {
        const char* name;
        SqlValue code;
        SqlValue rate;
        const char* main;
        double usdRate;
    };
    // Each row writes raw values straight into parametres_devise. This tests what
    // reloadCurrencySettings accepts: the code is upper-cased, EUR leaves CDF as the main
    // currency, and a rate that is zero, negative or unreadable keeps the previous 2800. Text
    // padded with spaces is trimmed and read as 2900.5, and an integer is read as 3000.
    const Row rows[] = {
        {"usd in lower case", "usd", 2850.0, "USD", 2850},
        {"euro ignored, rate kept", "EUR", 0.0, "CDF", 2800},
        {"negative rate", "CDF", -5.0, "CDF", 2800},
        {"rate as text", "CDF", " 2900.5 ", "CDF", 2900.5},
        {"unreadable rate", "CDF", "abc", "CDF", 2800},
        {"integer rate", "USD", qint64{3000}, "USD", 3000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TillFixture till;
        DBHelper::instance().saveCurrencySettings("CDF", std::nullopt, 1, 2800);
        POSHomePageState& state = till.open();
        ASSERT_EQ(state.usdRate(), 2800);
        DBHelper::instance().database().execute(
            "UPDATE parametres_devise SET currency_code = ?, usd_exchange_rate = ? WHERE user_id = 1", {row.code, row.rate});
        state.reloadCurrencySettings();
        EXPECT_EQ(state.mainCurrency(), row.main);
        // With nothing typed, the payment currency follows the main one in every row.
        EXPECT_EQ(state.paymentCurrency(), row.main);
        EXPECT_EQ(state.usdRate(), row.usdRate);
    }
}

TEST(TillCatalogueTest, ATypedPaymentKeepsItsCurrencyWhenTheMainOneChanges)
{
    TillFixture till;
    DBHelper::instance().saveCurrencySettings("CDF", std::nullopt, 1, 2800);
    POSHomePageState& state = till.open();
    state.setPaymentCurrency("USD");
    // The comma is read as the decimal separator, giving 12.5.
    state.setReceivedText("12,5");
    DBHelper::instance().saveCurrencySettings("USD", std::nullopt, 1, 2800);
    state.reloadCurrencySettings();
    EXPECT_EQ(state.mainCurrency(), "USD");
    EXPECT_EQ(state.paymentCurrency(), "USD");
    EXPECT_EQ(state.receivedAmount(), 12.5);

    // Switching the payment currency keeps the typed text and reads it again in CDF. Because
    // payment and main currencies now differ, conversion is used.
    state.setPaymentCurrency("CDF"); // the same text, read in the new currency
    EXPECT_EQ(state.receivedText(), "12,5");
    EXPECT_EQ(state.receivedAmount(), 12.5);
    EXPECT_TRUE(state.money().usesCurrencyConversion());
}
