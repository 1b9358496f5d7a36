// ProductModel.fromMap: lenient numbers, strict texts, the same product from a server object and a row.

#include "models/product_model.h"
#include "platform/app_error.h"

#include <gtest/gtest.h>

using nlohmann::json;

// Feeds one map that mixes text and number inputs, so that each field's own conversion rule is
// exercised in a single call.
TEST(ProductModelTest, ConvertsEachFieldByItsRule)
{
    // The id, stock and user id arrive as digit text, purchase price as decimal text and sale
    // price as a JSON integer, and all of these are accepted; categorie is an explicit null.
    const ProductModel p = ProductModel::fromMap(json{
        {"id", "42"}, {"nom", "Café noir"}, {"categorie", nullptr}, {"prix_achat", "800.5"}, {"prix_vente", 2000},
        {"stock_initial", "12"}, {"seuil_alerte", 12.5}, {"description", "Tasse"}, {"image", "uploads/a.png"},
        {"date_ajout", "2025-01-06 08:00:00"}, {"user_id", "7"}});
    EXPECT_EQ(p.id, 42);
    EXPECT_EQ(p.nom, "Café noir");
    EXPECT_EQ(p.categorie, std::nullopt) << "null counts as missing";
    EXPECT_EQ(p.prixAchat, 800.5);
    EXPECT_EQ(p.prixVente, 2000.0);
    EXPECT_EQ(p.stockInitial, 12);
    // A JSON real under an integer field leaves the optional empty instead of being truncated to
    // 12.
    EXPECT_EQ(p.seuilAlerte, std::nullopt) << "twelve and a half is no integer";
    EXPECT_EQ(p.description, "Tasse");
    EXPECT_EQ(p.image, "uploads/a.png");
    // local_image is absent from the map, so it stays empty just as a null would.
    EXPECT_EQ(p.localImage, std::nullopt);
    EXPECT_EQ(p.dateAjout, "2025-01-06 08:00:00");
    EXPECT_EQ(p.userId, 7);
}

// Each case checks the fallbacks: id and userId become 0, prixVente becomes 0, and the optional
// numbers become empty when a value is missing or cannot be read.
TEST(ProductModelTest, MissingOrUnreadableValuesGiveTheirDefaults)
{
    struct Case {
        const char* name;
        json map;
        qint64 id;
        double prixVente;
        std::optional<double> prixAchat;
        std::optional<qint64> stock;
        qint64 userId;
    };
    // Traced cases: "12,5" with a comma, "abc", "3.0" for an integer and "" are all refused.
    // Surrounding spaces are trimmed, so " -3 " gives -3. A real 5.0 id, "inf" and booleans never
    // count as numbers.
    const Case cases[] = {
        {"empty map", json::object(), 0, 0, std::nullopt, std::nullopt, 0},
        {"unparsable texts", {{"id", "x1"}, {"prix_vente", "12,5"}, {"prix_achat", "abc"}, {"stock_initial", "3.0"}, {"user_id", ""}},
         0, 0, std::nullopt, std::nullopt, 0},
        {"spaces around numbers", {{"id", " 5 "}, {"prix_vente", " 1500.25 "}, {"stock_initial", " -3 "}, {"user_id", 9}},
         5, 1500.25, std::nullopt, -3, 9},
        {"a real id is not an integer", {{"id", 5.0}, {"prix_vente", "inf"}}, 0, 0, std::nullopt, std::nullopt, 0},
        {"booleans are not numbers", {{"id", true}, {"prix_achat", false}, {"stock_initial", true}}, 0, 0, std::nullopt,
         std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProductModel p = ProductModel::fromMap(c.map);
        EXPECT_EQ(p.id, c.id);
        // No case supplies nom, so the text field falls back to an empty string.
        EXPECT_EQ(p.nom, "");
        EXPECT_EQ(p.prixVente, c.prixVente);
        EXPECT_EQ(p.prixAchat, c.prixAchat);
        EXPECT_EQ(p.stockInitial, c.stock);
        EXPECT_EQ(p.userId, c.userId);
    }
}

// Every text field refuses a number by throwing AppError, and the error message names the
// offending key.
TEST(ProductModelTest, ANonTextUnderATextFieldIsAFormatError)
{
    for (const char* key : {"nom", "categorie", "description", "image", "local_image", "date_ajout"}) {
        SCOPED_TRACE(key);
        try {
            // The id is valid, so the only fault left is the number under the text key.
            ProductModel::fromMap(json{{"id", 1}, {key, 5}});
            // Reached only if fromMap returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const AppError& error) {
            EXPECT_TRUE(error.message().contains(QLatin1String(key))) << error.message().toStdString();
        }
    }
}
