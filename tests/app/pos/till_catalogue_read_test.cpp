// The till's start on a catalogue larger than its first screen: the first rows shown at once, the
// whole catalogue read on a worker and swapped in, what the cashier did meanwhile applied to it,
// nothing of it kept when the session or the list changed during the read, and a read that failed. And the catalogue read
// again on that worker after a download, under the same rules.

#include "till_fixture.h"

#include "models/table_draft.h"
#include "platform/app_error.h"
#include "platform/session.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

ProductModel dated(qint64 id, const QString& nom, std::optional<QString> categorie, std::optional<QString> dateAjout)
{
    ProductModel product = tillProduct(id, nom, std::move(categorie));
    product.dateAjout = std::move(dateAjout);
    return product;
}

// Newest first, the same date in id order, no date last. The first three rows end inside a group of
// products added at the same moment, where a first read and a whole read could disagree.
const QStringList kStoreOrder = {"Simba",  "Primus 50 cl", "Primus 72 cl", "Fanta", "Eau Vive",
                                 "Primus 33 cl", "Pondu", "Brochette"};

struct LargeCatalogueTill : TillFixture {
    LargeCatalogueTill()
    {
        DBHelper::instance().insertProducts({
            dated(8, "Brochette", std::nullopt, std::nullopt),
            dated(5, "Primus 72 cl", QStringLiteral("Bières"), QStringLiteral("2025-03-02 10:00:00")),
            dated(9, "Fanta", QStringLiteral("Sucreries"), QStringLiteral("2025-03-02 10:00:00")),
            dated(2, "Simba", QStringLiteral("Bières"), QStringLiteral("2025-03-03 08:00:00")),
            dated(7, "Eau Vive", QStringLiteral("Eaux"), QStringLiteral("2025-03-01 09:00:00")),
            dated(3, "Primus 50 cl", QStringLiteral("Bières"), QStringLiteral("2025-03-02 10:00:00")),
            dated(6, "Pondu", QStringLiteral("Plats"), std::nullopt),
            dated(4, "Primus 33 cl", QStringLiteral("Bières"), QStringLiteral("2025-02-28 12:00:00")),
        });
    }

    // The till as it opens offline, showing `firstRows` products before the rest is read. The
    // start-up does not wait for the read, so nothing has arrived when this returns.
    POSHomePageState& start(int firstRows = 3)
    {
        state = std::make_unique<POSHomePageState>(screens);
        state->setFirstCatalogueRows(firstRows);
        state->start();
        return *state;
    }
    bool readEnded() { return QTest::qWaitFor([this] { return !state->isReadingCatalogue(); }, 20000); }
};

QStringList names(const std::vector<ProductModel>& products)
{
    QStringList list;
    for (const ProductModel& product : products)
        list.append(product.nom);
    return list;
}

QStringList names(const VisibleProducts& visible) { return names(visible.toList()); }

// What can change the session while a read is on its way.
struct SessionChange {
    const char* change;
    std::function<void(PreferencesStore&)> apply;
};
const SessionChange kSessionChanges[] = {
    {"signed out", [](PreferencesStore& preferences) { preferences.remove("user_id"); }},
    {"another merchant", [](PreferencesStore& preferences) { preferences.setInt("user_id", 2); }},
    {"signed in again", [](PreferencesStore&) { session::storeApiToken("a-new-token"); }},
};

} // namespace

TEST(TillCatalogueReadTest, FirstRowsAtOnceThenTheWholeCatalogueInTheSameOrder)
{
    LargeCatalogueTill till;
    POSHomePageState& state = till.start(3);
    EXPECT_FALSE(state.isLoading());
    EXPECT_FALSE(state.isCatalogueWhole());
    EXPECT_EQ(names(state.allProducts()), kStoreOrder.mid(0, 3));
    EXPECT_EQ(state.availableCategories(), QStringList{"Bières"});
    // How each change of the list shown came: only the whole catalogue's arrival grows the list shown.
    std::vector<bool> grew;
    QObject::connect(&state, &POSHomePageState::productsChanged, [&] { grew.push_back(state.shownListGrew()); });

    ASSERT_TRUE(till.readEnded());
    EXPECT_EQ(grew, std::vector<bool>{true});
    state.selectCategory(QStringLiteral("Bières"));
    EXPECT_EQ(grew, (std::vector<bool>{true, false}));
    EXPECT_TRUE(state.isCatalogueWhole());
    EXPECT_EQ(names(state.allProducts()), kStoreOrder);
    EXPECT_EQ(names(DBHelper::instance().getProductsForSale(1)), kStoreOrder) << "the store's own whole read";
    EXPECT_EQ(state.allProducts(), DBHelper::instance().getProductsForSale(1)) << "every field, not only the order";
    EXPECT_EQ(state.availableCategories(), (QStringList{"Bières", "Eaux", "Plats", "Sucreries", "Autres"}));
    state.selectCategory(std::nullopt);
    EXPECT_EQ(names(state.visibleProducts()), kStoreOrder);
}

TEST(TillCatalogueReadTest, OnlyACatalogueLargerThanItsFirstRowsIsReadTwice)
{
    const struct {
        int firstRows;
        bool readOnAWorker;
    } cases[] = {{9, false}, {8, true}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstRows);
        LargeCatalogueTill till;
        POSHomePageState& state = till.start(c.firstRows);
        EXPECT_EQ(state.isReadingCatalogue(), c.readOnAWorker);
        EXPECT_EQ(state.isCatalogueWhole(), !c.readOnAWorker);
        ASSERT_TRUE(till.readEnded());
        EXPECT_TRUE(state.isCatalogueWhole());
        EXPECT_EQ(names(state.allProducts()), kStoreOrder);
    }
}

TEST(TillCatalogueReadTest, ASearchOrCategoryChosenBeforeTheWholeCatalogueAppliesToIt)
{
    const struct {
        const char* search;
        std::optional<QString> category;
        QStringList beforeTheRead; // among the first three rows
        QStringList afterTheRead;
    } cases[] = {
        {"", QStringLiteral("Bières"), {"Simba", "Primus 50 cl", "Primus 72 cl"},
         {"Simba", "Primus 50 cl", "Primus 72 cl", "Primus 33 cl"}},
        {"", QStringLiteral("Autres"), {}, {"Brochette"}},
        {"PRIMUS", std::nullopt, {"Primus 50 cl", "Primus 72 cl"}, {"Primus 50 cl", "Primus 72 cl", "Primus 33 cl"}},
        {"u", QStringLiteral("Plats"), {"Primus 50 cl", "Primus 72 cl"},
         {"Primus 50 cl", "Primus 72 cl", "Eau Vive", "Primus 33 cl", "Pondu"}}, // a name looks beyond the chip
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        LargeCatalogueTill till;
        POSHomePageState& state = till.start(3);
        if (c.category)
            state.selectCategory(c.category);
        state.searchProduct(QString::fromUtf8(c.search));
        state.applyFilters(); // the search's wait over, as its timer does
        EXPECT_EQ(names(state.visibleProducts()), c.beforeTheRead);
        ASSERT_TRUE(till.readEnded());
        EXPECT_EQ(names(state.visibleProducts()), c.afterTheRead);
        EXPECT_EQ(state.searchQuery(), QString::fromUtf8(c.search));
        EXPECT_EQ(state.selectedCategory(), c.category);
    }
}

TEST(TillCatalogueReadTest, AKeystrokeStillWaitingIsAppliedToTheWholeCatalogue)
{
    LargeCatalogueTill till;
    POSHomePageState& state = till.start(3);
    state.searchProduct(QStringLiteral("eau")); // its 250 ms not over when the read arrives, or over: both end the same
    ASSERT_TRUE(till.readEnded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.findChild<QTimer*>("searchDebounce")->isActive(); }, 5000));
    EXPECT_EQ(names(state.visibleProducts()), QStringList{"Eau Vive"});
}

TEST(TillCatalogueReadTest, AReadEndingAfterTheSessionChangedIsDropped)
{
    for (const SessionChange& c : kSessionChanges) {
        SCOPED_TRACE(c.change);
        LargeCatalogueTill till;
        session::storeApiToken("first-token");
        POSHomePageState& state = till.start(3);
        ASSERT_TRUE(state.isReadingCatalogue());
        c.apply(till.platform.preferences());
        ASSERT_TRUE(till.readEnded());
        EXPECT_EQ(names(state.allProducts()), kStoreOrder.mid(0, 3));
        EXPECT_FALSE(state.isCatalogueWhole());
    }
}

TEST(TillCatalogueReadTest, AListReadDuringTheWholeReadIsNotReplacedByIt)
{
    LargeCatalogueTill till;
    POSHomePageState& state = till.start(3);
    // A synchronisation's fresh list, shown while the start's read is still on its way.
    DBHelper::instance().deleteProductLocal(2);
    state.replaceProducts(DBHelper::instance().getProductsForSale(1));
    EXPECT_TRUE(state.isCatalogueWhole());
    ASSERT_TRUE(till.readEnded());
    EXPECT_EQ(names(state.allProducts()), kStoreOrder.mid(1));
}

TEST(TillCatalogueReadTest, ATableOrderLoadedBeforeTheWholeCatalogueFindsEveryProduct)
{
    LargeCatalogueTill till;
    POSHomePageState& state = till.start(3);
    TableDraft draft{6, QStringLiteral("Awa"), {{4, "Primus 33 cl", 1500, 2}, {77, "Jus de bissap", 500, 1}},
                     QDateTime::currentDateTime(), QDateTime::currentDateTime()};
    awaitTask(state.loadDraftIntoCart(draft, false));
    ASSERT_EQ(state.cart().lines().size(), 1u);
    EXPECT_EQ(state.cart().lines()[0].product.nom, "Primus 33 cl");
    EXPECT_EQ(state.cart().lines()[0].quantity, 2);
    ASSERT_EQ(till.ui.dialogs.informations.size(), 1u);
    EXPECT_EQ(till.ui.dialogs.informations[0],
              "Produit(s) introuvable(s)|Ces produits n'existent plus et n'ont pas été rechargés :\nJus de bissap");
    EXPECT_TRUE(state.isCatalogueWhole());
    ASSERT_TRUE(till.readEnded());
    EXPECT_EQ(names(state.allProducts()), kStoreOrder);
}

// A read of the whole catalogue that failed leaves the catalogue known to be partial: a table's lines
// beyond the first rows are found by reading the store again, and when the store cannot be read the
// table is not loaded rather than loaded without them.
TEST(TillCatalogueReadTest, AFailedWholeReadNeverDropsATablesLines)
{
    LargeCatalogueTill till;
    // The worker opens the file by its name, gone with its log; the till's own connection still reads it.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(DBHelper::instance().database().path() + suffix);
    POSHomePageState& state = till.start(3);
    ASSERT_TRUE(till.readEnded());
    EXPECT_FALSE(state.isCatalogueWhole());
    const TableDraft draft{6, QStringLiteral("Awa"), {{4, "Primus 33 cl", 1500, 2}, {8, "Brochette", 2000, 1}},
                           QDateTime::currentDateTime(), QDateTime::currentDateTime()};

    DBHelper::instance().database().execute("ALTER TABLE produits RENAME TO produits_ailleurs");
    awaitTask(state.loadDraftIntoCart(draft, false));
    ASSERT_EQ(till.ui.dialogs.informations.size(), 1u);
    EXPECT_TRUE(till.ui.dialogs.informations[0].startsWith("Table non chargée|")) << till.ui.dialogs.informations[0].toStdString();
    EXPECT_TRUE(state.cart().isEmpty());
    EXPECT_FALSE(state.currentTableNumber());

    DBHelper::instance().database().execute("ALTER TABLE produits_ailleurs RENAME TO produits");
    awaitTask(state.loadDraftIntoCart(draft, false));
    EXPECT_EQ(till.ui.dialogs.informations.size(), 1u) << "no product reported gone";
    ASSERT_EQ(state.cart().lines().size(), 2u);
    EXPECT_EQ(state.cart().lines()[1].product.nom, "Brochette");
    EXPECT_EQ(state.currentTableNumber(), 6);
}

TEST(TillCatalogueReadTest, TheCatalogueReadAgainAfterADownloadTakesThePlaceOfTheStartsRead)
{
    LargeCatalogueTill till;
    POSHomePageState& state = till.start(3);
    ASSERT_TRUE(state.isReadingCatalogue());
    state.searchProduct(QStringLiteral("primus"));
    state.applyFilters();
    // What the download changed in the store: a product gone.
    DBHelper::instance().deleteProductLocal(3);

    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(awaitTask(state.reloadStoredCatalogue(1)));
    const QString console = QString::fromStdString(::testing::internal::GetCapturedStdout());
    QStringList expected = kStoreOrder;
    expected.removeAll(QStringLiteral("Primus 50 cl"));
    EXPECT_EQ(names(state.allProducts()), expected);
    EXPECT_TRUE(state.isCatalogueWhole());
    EXPECT_EQ(names(state.visibleProducts()), (QStringList{"Primus 72 cl", "Primus 33 cl"}));
    EXPECT_TRUE(console.contains("=== PRODUITS RELUS DEPUIS SQLITE : 7 ===")) << console.toStdString();
    // The start's read, older, arrives after it and is dropped.
    ASSERT_TRUE(till.readEnded());
    EXPECT_EQ(names(state.allProducts()), expected);
}

TEST(TillCatalogueReadTest, ACatalogueReadAgainWhileTheSessionChangedOrUnreadableLeavesTheListShown)
{
    // A till showing its whole catalogue, of which the store has since lost a product.
    struct Till : LargeCatalogueTill {
        Till()
        {
            session::storeApiToken("first-token");
            start(100);
            DBHelper::instance().deleteProductLocal(3);
        }
    };
    for (const SessionChange& c : kSessionChanges) {
        SCOPED_TRACE(c.change);
        Till till;
        QCoro::Task<bool> reload = till.state->reloadStoredCatalogue(1);
        c.apply(till.platform.preferences()); // while the read is on its way
        EXPECT_FALSE(awaitTask(std::move(reload)));
        EXPECT_EQ(names(till.state->allProducts()), kStoreOrder);
    }
    {
        SCOPED_TRACE("file gone");
        Till till;
        QFile::remove(DBHelper::instance().database().path()); // before the read starts
        EXPECT_THROW(awaitTask(till.state->reloadStoredCatalogue(1)), AppError);
        EXPECT_EQ(names(till.state->allProducts()), kStoreOrder);
    }
}
