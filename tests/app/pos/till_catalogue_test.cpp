// The till's catalogue: category chips, filters, the debounced search, the picture memo and the
// currency settings it reloads.

#include "till_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList names(const VisibleProducts& visible)
{
    QStringList list;
    for (int i = 0; i < visible.size(); ++i)
        list.append(visible.at(i).nom);
    return list;
}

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
        open();
    }
    // Fires the pending search now instead of waiting for it.
    void fireSearchTimer()
    {
        auto* timer = state->findChild<QTimer*>(QStringLiteral("searchDebounce"));
        ASSERT_TRUE(timer && timer->isActive());
        timer->stop();
        QMetaObject::invokeMethod(timer, "timeout");
    }
};

} // namespace

TEST(TillCatalogueTest, ChipsInCodeUnitOrderWithAutresOnceAndLast)
{
    CatalogueTill till;
    EXPECT_EQ(till.state->availableCategories(), (QStringList{"Bière", "eau", "Autres"}));
    EXPECT_EQ(till.state->visibleProducts().size(), 6);
}

TEST(TillCatalogueTest, CategoryAndSearchFilterTogether)
{
    CatalogueTill till;
    POSHomePageState& state = *till.state;
    state.selectCategory(QStringLiteral("Autres"));
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Pain", "Beignet", "Colis"}));
    state.selectCategory(QStringLiteral("Bière"));
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Primus"}));

    state.searchProduct(QStringLiteral("COLA"));
    till.fireSearchTimer();
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola"}));
    state.selectCategory(std::nullopt);
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola"}));
    state.searchProduct(QStringLiteral("co"));
    till.fireSearchTimer();
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Coca-Cola", "Colis"}));
}

TEST(TillCatalogueTest, TwoQuickKeystrokesRefilterOnceWithTheLongerText)
{
    CatalogueTill till;
    QSignalSpy refilters(till.state.get(), &POSHomePageState::productsChanged);
    till.state->searchProduct(QStringLiteral("col"));
    till.state->searchProduct(QStringLiteral("cola"));
    EXPECT_EQ(refilters.count(), 0);
    auto* timer = till.state->findChild<QTimer*>(QStringLiteral("searchDebounce"));
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 250);
    till.fireSearchTimer();
    EXPECT_EQ(refilters.count(), 1);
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

    EXPECT_EQ(state.pictureFor(cola).source, ProductPicture::Source::Network);
    EXPECT_EQ(state.pictureFor(cola).location, "http://127.0.0.1:9/uploads/cola.png");
    EXPECT_EQ(state.pictureFor(plain).source, ProductPicture::Source::None);

    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(state.pictureFor(cola).source, ProductPicture::Source::Network); // still the memo's answer
    state.replaceProducts(DBHelper::instance().getProducts(1));
    EXPECT_EQ(state.pictureFor(cola).source, ProductPicture::Source::LocalFile);
    EXPECT_EQ(state.pictureFor(cola).location, path);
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
    state.setReceivedText("12,5");
    DBHelper::instance().saveCurrencySettings("USD", std::nullopt, 1, 2800);
    state.reloadCurrencySettings();
    EXPECT_EQ(state.mainCurrency(), "USD");
    EXPECT_EQ(state.paymentCurrency(), "USD");
    EXPECT_EQ(state.receivedAmount(), 12.5);

    state.setPaymentCurrency("CDF"); // the same text, read in the new currency
    EXPECT_EQ(state.receivedText(), "12,5");
    EXPECT_EQ(state.receivedAmount(), 12.5);
    EXPECT_TRUE(state.money().usesCurrencyConversion());
}
