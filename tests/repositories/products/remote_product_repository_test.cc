// SPDX-License-Identifier: MIT
// The products of a client terminal, read and written on the real sync
// server: rows with their image counts, recipes and stock by command.
#include "repositories/products/remote_product_repository.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/utils/base64.h"
#include "network/providers/remote_image_providers.h"
#include "repositories/products/product_mutations.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;
using testing::TestSyncSocket;

// Each product built here shares the code JUG-1 and leaves its images unset. The first test relies
// on both: two of them cannot be stored side by side, and an update made from one sends no
// pictures.
Product juice(const std::string& id, const std::string& name) {
  Product product;
  product.id = id;
  product.name = name;
  product.code = "JUG-1";
  product.unitaryPriceBuy = 1;
  product.unitaryPriceSell = 3;
  product.stock = 7;
  product.stockMin = 2;
  product.active = true;
  product.createdAt = DateTime::now();
  return product;
}

std::vector<std::string> namesOf(const std::vector<Product>& products) {
  std::vector<std::string> names;
  for (const Product& product : products) names.push_back(product.name);
  return names;
}

// Each test works on the repository the terminal's own providers hand out and compares its answers
// with SQL run on the server's tables. The fixture seeds two products: p1, a coffee without a
// recipe, and p2, a toast that takes one bread (i1) per unit. Stock starts at 10 for p1, 5 for p2
// and 20 for i1, and the numbers in the tests build on these.
class RemoteProductRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<ProductRepository> products() { return repository(productRepositoryProvider); }
  // Reads the picture count the terminal holds for a product. An empty optional does not equal 0,
  // so a test expecting 0 also proves that the product has an entry.
  std::optional<long long> heldCount(const std::string& id) {
    return terminal->container->read(remoteImageIndexProvider)->countOf(EntityType::product, id);
  }
};

// Takes one product through create, update and delete while a single recording of watchAll stays
// open. After each write the live queries are rerun and the next list is awaited by its position:
// 2 after the create, 3 after the update, 4 after the delete. Another write with a rerun in
// between would shift these positions.
TEST_F(RemoteProductRepositoryTest, WritesReachTheServerAndTheLiveListFollows) {
  auto repo = products();
  ASSERT_NE(std::dynamic_pointer_cast<RemoteProductRepository>(repo), nullptr);
  auto lists = record(repo->watchAll());
  EXPECT_EQ(namesOf(awaitValue(lists)).size(), 2u);
  EXPECT_EQ(heldCount("p1"), 0);

  Product created = juice("p-jugo", "Jugo");
  // Two pictures of different length show that each is encoded by itself: the column holds a JSON
  // array of base64 texts, here AQI= for {1, 2} and Aw== for {3}.
  created.images = ImageList(std::vector<Bytes>{{1, 2}, {3}});
  const CommandResult result = runUntilComplete(repo->create(created));
  ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT name || ' ' || code || ' ' || stock FROM products WHERE id = 'p-jugo'"), "Jugo JUG-1 7.0");
  EXPECT_EQ(text("SELECT images FROM products WHERE id = 'p-jugo'"),
            "[\"" + base64Encode({1, 2}) + "\",\"" + base64Encode({3}) + "\"]");

  // The new row has to arrive in the replica before the live queries run again, otherwise the
  // second list could be read too early.
  awaitReplica("SELECT COUNT(*) FROM products WHERE id = 'p-jugo'", "1");
  rerunLiveQueries();
  const std::vector<Product>& afterCreate = awaitValue(lists, 2);
  ASSERT_EQ(afterCreate.size(), 3u);
  EXPECT_EQ(heldCount("p-jugo"), 2);  // the rows carry the count, not the pictures

  // Same id, new name and no images set. The update must leave the stored pictures alone, which
  // the array length of 2 confirms further down.
  Product renamed = juice("p-jugo", "Jugo de naranja");
  ASSERT_TRUE(runUntilComplete(repo->update(renamed)).success);
  EXPECT_EQ(text("SELECT name FROM products WHERE id = 'p-jugo'"), "Jugo de naranja");
  rerunLiveQueries();
  const std::vector<std::string> names = namesOf(awaitValue(lists, 3));
  EXPECT_NE(std::find(names.begin(), names.end(), "Jugo de naranja"), names.end());
  EXPECT_EQ(text("SELECT json_array_length(images) FROM products WHERE id = 'p-jugo'"), "2");  // none sent: kept
  const std::optional<Product> found = runUntilComplete(repo->getById("p-jugo"));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, "Jugo de naranja");
  // An unknown id is an empty optional, not an error.
  EXPECT_FALSE(runUntilComplete(repo->getById("p-unknown")).has_value());

  ASSERT_TRUE(runUntilComplete(repo->deleteById("p-jugo")).success);
  EXPECT_EQ(count("products"), 2);
  rerunLiveQueries();
  EXPECT_EQ(awaitValue(lists, 4).size(), 2u);

  // A refusal is a failed result: the code is taken.
  Product clash = juice("p-otro", "Otro");
  clash.code = "JUG-1";
  // p-jugo was deleted above and its code went with it, so p-jugo2 can take JUG-1 and become the
  // product that p-otro collides with.
  ASSERT_TRUE(runUntilComplete(repo->create(juice("p-jugo2", "Jugo"))).success);
  // Images left unset on a create are stored as NULL, whereas on an update they mean that the
  // stored ones stay.
  EXPECT_EQ(text("SELECT images IS NULL FROM products WHERE id = 'p-jugo2'"), "1");
  EXPECT_FALSE(runUntilComplete(repo->create(clash)).success);
}

// Saves through the provider the editor uses instead of calling the repository, so the form values
// pass through the conversion to a product and its recipe before they reach the server.
TEST_F(RemoteProductRepositoryTest, TheEditorsSaveReachesTheServerWithItsRecipeAndPictures) {
  // The spaces around the code are deliberate: the server must end up with CAF, trimmed on the
  // way.
  ProductFormValues values{.name = "Café con tostada",
                           .code = " CAF ",
                           .unitaryPriceSell = 4,
                           .stock = 3,
                           .images = std::vector<PlatformImage>{{.name = "a.png", .size = 1, .bytes = {5}}},
                           .ingredients = {{.ingredientId = "i1", .quantity = 0.25}}};
  runUntilComplete(firstResult(*terminal->container, updateProductProvider({"p1", values})));
  EXPECT_EQ(text("SELECT name || ' ' || code || ' ' || json_array_length(images) FROM products WHERE id = 'p1'"),
            "Café con tostada CAF 1");
  EXPECT_EQ(text("SELECT quantity FROM product_ingredients WHERE product_id = 'p1'"), "0.25");

  // An empty list of pictures removes them on the server too; the recipe goes with its line.
  values.images = std::vector<PlatformImage>{};
  // Clearing the list must delete the stored recipe line; a save that merely added or updated
  // lines would leave the 0.25 of i1 in place.
  values.ingredients.clear();
  runUntilComplete(firstResult(*terminal->container, updateProductProvider({"p1", values})));
  // COALESCE accepts both ways of having no pictures, a NULL column and an empty array, since
  // json_array_length of NULL is NULL.
  EXPECT_EQ(text("SELECT COALESCE(json_array_length(images), 0) FROM products WHERE id = 'p1'"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM product_ingredients WHERE product_id = 'p1'"), "0");
}

TEST_F(RemoteProductRepositoryTest, ANewProductAndItsRecipeAreOneCommandStoredWholeOrNotAtAll) {
  // The first line names a stored ingredient and the second one that does not exist. The failure
  // therefore comes from the recipe, while the product by itself could have been stored.
  ProductFormValues values{.name = "Tostada doble",
                           .unitaryPriceSell = 5,
                           .ingredients = {{.ingredientId = "i1", .quantity = 0.5}, {.ingredientId = "missing",
                                                                                   .quantity = 1}}};
  EXPECT_THROW(runUntilComplete(firstResult(*terminal->container, createProductProvider(values))), std::runtime_error);
  EXPECT_EQ(text("SELECT COUNT(*) FROM products WHERE name = 'Tostada doble'"), "0")
      << "the line the server could not store took the product back with it";

  values.ingredients.back().ingredientId = "i1";
  values.ingredients.back().quantity = 2;  // listed twice: the later quantity counts
  runUntilComplete(firstResult(*terminal->container, createProductProvider(values)));
  EXPECT_EQ(text("SELECT COUNT(*) FROM products WHERE name = 'Tostada doble'"), "1");
  EXPECT_EQ(text("SELECT group_concat(pi.ingredient_id || '=' || pi.quantity) FROM product_ingredients pi JOIN "
                 "products p ON p.id = pi.product_id WHERE p.name = 'Tostada doble'"),
            "i1=2.0");
}

// Feeds hand-made rows to the static conversion, so it needs neither server nor fixture. With the
// rows a, b, a the result has two entries: a keeps its first place but takes the name A2 and the
// empty recipe of its last row, and b follows.
TEST(RemoteProductsWithRecipesTest, OneEntryPerProductWhereItIsFirstMet) {
  // Builds a row in the shape a query answers with: the pictures are taken out and their count put
  // in, with the recipe nested beside the product's own fields.
  const auto row = [](const std::string& id, const std::string& name, Json ingredients) {
    Json json = Product{.id = id, .name = name, .createdAt = DateTime::now()}.toJson();
    json.erase("images");
    json["imageCount"] = 2;
    json["ingredients"] = std::move(ingredients);
    return json;
  };
  Json bread = Ingredient{.id = "i1", .name = "Pan", .unit = UnitType::kg, .createdAt = DateTime::now()}.toJson();
  bread.erase("images");
  // The three rows cover a filled recipe, a null one and an empty array. Null has to read as an
  // empty recipe, not fail.
  const QueryRows rows{row("a", "A", Json::array({Json{{"ingredient", bread}, {"quantity", 2}}})),
                       row("b", "B", nullptr), row("a", "A2", Json::array())};
  const std::vector<ProductWithRecipe> entries = RemoteProductRepository::productsWithRecipes(rows);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].product.name, "A2");
  EXPECT_TRUE(entries[0].ingredients.empty());
  EXPECT_EQ(entries[1].product.id, "b");
  EXPECT_TRUE(entries[1].ingredients.empty());

  // Converted alone, the first row keeps its recipe, which shows that the empty one above came
  // from the later row and not from a failed parse.
  const std::vector<ProductWithRecipe> first = RemoteProductRepository::productsWithRecipes({rows[0]});
  ASSERT_EQ(first[0].ingredients.size(), 1u);
  EXPECT_EQ(first[0].ingredients[0].first.unit, UnitType::kg);
  EXPECT_EQ(first[0].ingredients[0].second, 2);
}

TEST_F(RemoteProductRepositoryTest, AnotherTerminalsEditReachesTheLiveQuery) {
  auto lists = record(products()->watchAll());
  awaitValue(lists);
  TestSyncSocket& other = anaSession();
  // Carries just the changed fields and the id, as a partial update.
  Json data = Json{{"id", "p1"}, {"name", "Café doble"}, {"unitaryPriceSell", 3.0}};
  // The command goes over the other session's socket as raw JSON, past this terminal's repository,
  // so the new name can reach the recorded list only by way of the server.
  const testing::WireOutcome outcome = send(other, Json{{"id", "cmd_other"},
                                                       {"type", "update"},
                                                       {"entityType", "product"},
                                                       {"entityId", "p1"},
                                                       {"data", data},
                                                       {"customAction", nullptr},
                                                       {"timestamp", DateTime::now().toIso8601()}});
  ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
  rerunLiveQueries();
  const std::vector<std::string> names = namesOf(awaitValue(lists, 2));
  EXPECT_NE(std::find(names.begin(), names.end(), "Café doble"), names.end());
}

TEST_F(RemoteProductRepositoryTest, RecipeEditsAreCustomCommands) {
  auto repo = products();
  auto withRecipes = record(repo->watchProducts());
  awaitValue(withRecipes);

  runUntilComplete(repo->addIngredientToProduct("p1", "i1", 0.5));
  EXPECT_EQ(text("SELECT quantity FROM product_ingredients WHERE product_id = 'p1'"), "0.5");
  // Sets the quantity outright: the line goes from 0.5 to 2, not to 2.5.
  runUntilComplete(repo->updateIngredientQuantity("p1", "i1", 2));
  const std::vector<ProductIngredient> lines = runUntilComplete(repo->getIngredientsForProduct("p1"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].ingredientId, "i1");
  EXPECT_EQ(lines[0].quantity, 2);

  rerunLiveQueries();
  const std::vector<ProductWithRecipe>& entries = awaitValue(withRecipes, 2);
  ASSERT_EQ(entries.size(), 2u);
  for (const ProductWithRecipe& entry : entries) {
    ASSERT_EQ(entry.ingredients.size(), 1u) << entry.product.id;
    EXPECT_EQ(entry.ingredients[0].first.name, "Pan");
    // p1 shows the edited 2 and p2 its seeded 1, so the edit touched one product's line although
    // both use the same bread.
    EXPECT_EQ(entry.ingredients[0].second, entry.product.id == "p1" ? 2 : 1);
  }

  runUntilComplete(repo->removeIngredientFromProduct("p1", "i1"));
  // The line that remains is the toast's own.
  EXPECT_EQ(count("product_ingredients"), 1);
  EXPECT_TRUE(runUntilComplete(repo->getIngredientsForProduct("p1")).empty());

  // A refused recipe change raises the server's text.
  EXPECT_ANY_THROW(runUntilComplete(repo->addIngredientToProduct("p1", "i-unknown", 1)));
}

TEST_F(RemoteProductRepositoryTest, StockIsReservedAndRestoredOnTheServer) {
  auto repo = products();
  // The toast takes one bread per unit: 5 toasts, 20 breads.
  EXPECT_TRUE(runUntilComplete(repo->reserveStock("p2", 2)));
  EXPECT_EQ(text("SELECT stock FROM products WHERE id = 'p2'"), "3.0");
  EXPECT_EQ(text("SELECT stock FROM ingredients WHERE id = 'i1'"), "18.0");

  struct Refused {
    std::string id;
    std::int64_t quantity;
  };
  // Each case fails for its own reason: 4 toasts with 3 left, a product that does not exist, and
  // 11 coffees out of 10. The 18 breads would have covered the 4 toasts, so it is the product's
  // own stock that refuses.
  for (const Refused& refused : {Refused{"p2", 4}, Refused{"p-unknown", 1}, Refused{"p1", 11}}) {
    EXPECT_FALSE(runUntilComplete(repo->reserveStock(refused.id, refused.quantity))) << refused.id;
  }
  // A refusal must leave both levels as they were, with no bread taken for a toast that was not
  // reserved.
  EXPECT_EQ(text("SELECT stock FROM products WHERE id = 'p2'"), "3.0");
  EXPECT_EQ(text("SELECT stock FROM ingredients WHERE id = 'i1'"), "18.0");
  EXPECT_TRUE(runUntilComplete(repo->reserveStock("p2", 3)));  // exactly what is left
  EXPECT_EQ(text("SELECT stock FROM products WHERE id = 'p2'"), "0.0");

  // Gives back the 2 and 3 reserved above in one call: toasts go from 0 to 5 and bread from 15 to
  // 20, because restoring returns the ingredients too.
  runUntilComplete(repo->restoreStock("p2", 5));
  EXPECT_EQ(text("SELECT stock FROM products WHERE id = 'p2'"), "5.0");
  EXPECT_EQ(text("SELECT stock FROM ingredients WHERE id = 'i1'"), "20.0");

  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("p2")));
  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("p-unknown")));  // the server knows none
  // Written by SQL because a reservation beyond the stock is refused and so cannot bring the level
  // below zero.
  exec("UPDATE products SET stock = -1 WHERE id = 'p1'");
  EXPECT_FALSE(runUntilComplete(repo->isStockNonNegative("p1")));
}

// With the connection broken the two calls fail differently. A reservation answers false, the same
// as for too little stock, so the caller does not go on with the sale; a restore throws, so stock
// that was not given back is not taken as returned.
TEST_F(RemoteProductRepositoryTest, WithoutTheServerAReservationIsRefusedAndARestoreRaises) {
  terminal->breakConnection();
  auto repo = products();
  EXPECT_FALSE(runUntilComplete(repo->reserveStock("p1", 1)));
  EXPECT_ANY_THROW(runUntilComplete(repo->restoreStock("p1", 1)));
}

}  // namespace
}  // namespace tarvex
