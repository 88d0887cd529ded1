// SPDX-License-Identifier: MIT
// The local product repository over a real database file: its writes and
// what each hands to the interceptor, in order, only after a commit.
#include <gtest/gtest.h>

#include <map>

#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/tables/ingredients.h"
#include "repositories/products/cart_line.h"
#include "repositories/products/local_product_repository.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Checks a write from two sides: the rows read back through stored and ingredientStock, and the
// calls the recording interceptor kept. Tests that prepare data through the repository clear the
// interceptor afterwards, so that the calls they compare come from the step under test alone. Some
// make the interceptor fail on purpose, to see that the write does not outlive its hand-over. The
// last test leaves the writes aside and looks at which repository the provider gives in each sync
// mode.
class LocalProductRepositoryTest : public ::testing::Test {
 protected:
  // The spaces around the code are there to show that it is stored trimmed. Codes must differ
  // between products, so a test that needs a second product gives it another code or none.
  Product product(std::string id, double stock = 10) {
    return {.id = std::move(id), .name = "Latte", .code = std::string(" L1 "), .unitaryPriceSell = 3.5,
            .stock = stock, .stockMin = 2, .active = true};
  }
  void addIngredient(const std::string& id, double stock) {
    runUntilComplete(fx.db().ingredients().insert(
        IngredientsCompanion::insert("Ingrediente " + id, 1.0, stock, 0.0, UnitType::l, {.id = id})));
  }
  std::optional<Product> stored(const std::string& id) { return runUntilComplete(repo->getById(id)); }
  // The ingredient must exist, as the optional is dereferenced unchecked.
  double ingredientStock(const std::string& id) {
    return runUntilComplete(fx.db().ingredientsDao().getById(id))->stock;
  }

  // The fixture has to stay the first member: the two below are initialized from it, in
  // declaration order.
  testing::RepositoryFixture fx;
  std::shared_ptr<ProductRepository> repo = fx.read(productRepositoryProvider);
  testing::RecordingSyncInterceptor& interceptor = *fx.interceptor;
};

TEST_F(LocalProductRepositoryTest, CreateHandsTheStoredRowOverAfterTheInsert) {
  const CommandResult result = runUntilComplete(repo->create(product("p1")));
  EXPECT_TRUE(result.success);
  EXPECT_EQ(result.commandId, "");
  ASSERT_EQ(interceptor.methods(), std::vector<std::string>{"create product"});
  // The re-read row: the code as stored.
  EXPECT_EQ(interceptor.calls[0].args["row"]["code"], "L1");
  EXPECT_EQ(stored("p1")->code, "L1");
}

TEST_F(LocalProductRepositoryTest, ANewProductWhoseHandOverFailsIsUndone) {
  // The flag fails one hand-over only; the update test below repeats its write without resetting
  // it and succeeds.
  interceptor.failNext = true;
  EXPECT_THROW(runUntilComplete(repo->create(product("p1"))), std::runtime_error);
  EXPECT_EQ(stored("p1"), std::nullopt);
}

TEST_F(LocalProductRepositoryTest, AFailedWriteHandsNothingOver) {
  runUntilComplete(repo->create(product("p1")));
  Product other = product("p2");
  other.code = std::string("L2");
  runUntilComplete(repo->create(other));
  interceptor.clear();

  EXPECT_ANY_THROW(runUntilComplete(repo->create(product("p3"))));  // the code of p1
  // p2 is stored with the code L2, so this update would give two products the code L1.
  other.code = std::string("L1");
  EXPECT_ANY_THROW(runUntilComplete(repo->update(other)));
  // A cart line holds p1: the delete fails on the foreign key.
  testing::putInCart(fx.db(), "p1");
  EXPECT_ANY_THROW(runUntilComplete(repo->deleteById("p1")));
  // An unknown product is answered with false, not with an exception.
  EXPECT_FALSE(runUntilComplete(repo->reserveStock("nobody", 1)));
  EXPECT_TRUE(interceptor.calls.empty());
  EXPECT_TRUE(stored("p1").has_value());
}

TEST_F(LocalProductRepositoryTest, UpdateKeepsTheCreationTimeAndAFailedHandOverKeepsTheStoredRow) {
  runUntilComplete(repo->create(product("p1")));
  // Read back from the database, so that the creation time compared later is the stored one.
  const Product created = *stored("p1");
  interceptor.clear();
  Product changed = created;
  changed.name = "Latte grande";
  // The hand-over is part of the write's transaction: a failed one leaves the row as it was.
  interceptor.failNext = true;
  EXPECT_THROW(runUntilComplete(repo->update(changed)), std::exception);
  EXPECT_EQ(stored("p1")->name, created.name);
  EXPECT_TRUE(runUntilComplete(repo->update(changed)).success);
  const Product updated = *stored("p1");
  EXPECT_EQ(updated.name, "Latte grande");
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), created.createdAt.secondsSinceEpoch());
  EXPECT_TRUE(updated.updatedAt.has_value());
  // A hand-over that fails is recorded too. Call 0 is the attempt that was rolled back, call 1 the
  // one that was kept.
  ASSERT_EQ(interceptor.methods(), (std::vector<std::string>{"update product", "update product"}));
  EXPECT_EQ(interceptor.calls[1].args["row"]["name"], "Latte grande");
}

TEST_F(LocalProductRepositoryTest, DeleteHandsADeleteOperationWithoutPayload) {
  runUntilComplete(repo->create(product("p1")));
  interceptor.clear();
  EXPECT_TRUE(runUntilComplete(repo->deleteById("p1")).success);
  EXPECT_EQ(stored("p1"), std::nullopt);
  ASSERT_EQ(interceptor.methods(), std::vector<std::string>{"delete product"});
  EXPECT_EQ(interceptor.calls[0].args, (Json{{"id", "p1"}, {"row", nullptr}, {"audit", nullptr}, {"reason", nullptr}}));
}

TEST_F(LocalProductRepositoryTest, RecipeChangesAreNotHandedOverAndReadBackWithTheProducts) {
  runUntilComplete(repo->create(product("p1")));
  Product plain = product("plain");
  // The code of p1 is taken, and a product without a code does not collide with it.
  plain.code = std::nullopt;
  runUntilComplete(repo->create(plain));
  addIngredient("milk", 5);
  addIngredient("coffee", 5);
  interceptor.clear();
  runUntilComplete(repo->addIngredientToProduct("p1", "milk", 0.2));
  runUntilComplete(repo->addIngredientToProduct("p1", "coffee", 1));
  runUntilComplete(repo->updateIngredientQuantity("p1", "milk", 0.3));
  EXPECT_TRUE(interceptor.calls.empty());

  const auto withRecipes = testing::waitForEmission(repo->watchProducts());
  ASSERT_EQ(withRecipes.size(), 2u);
  for (const ProductWithRecipe& entry : withRecipes) {
    // The product without a recipe must still be in the list, with no ingredients.
    EXPECT_EQ(entry.ingredients.size(), entry.product.id == "p1" ? 2u : 0u);
  }
  runUntilComplete(repo->removeIngredientFromProduct("p1", "coffee"));
  const auto recipe = runUntilComplete(repo->getIngredientsForProduct("p1"));
  ASSERT_EQ(recipe.size(), 1u);
  EXPECT_EQ(recipe[0].quantity, 0.3);
  EXPECT_TRUE(interceptor.calls.empty());
}

TEST_F(LocalProductRepositoryTest, ReservingHandsTheProductThenEachRecipeIngredientAfterTheTransaction) {
  runUntilComplete(repo->create(product("p1", 3)));
  addIngredient("milk", 1);
  addIngredient("coffee", 10);
  runUntilComplete(repo->addIngredientToProduct("p1", "milk", 0.5));
  runUntilComplete(repo->addIngredientToProduct("p1", "coffee", 2));
  interceptor.clear();

  // One unit takes 1 from the product (3 to 2), 0.5 from the milk (1 to 0.5) and 2 from the coffee
  // (10 to 8).
  EXPECT_TRUE(runUntilComplete(repo->reserveStock("p1", 1)));
  EXPECT_EQ(stored("p1")->stock, 2);
  EXPECT_EQ(ingredientStock("milk"), 0.5);
  // The product first, then the ingredients in the order the recipe reads.
  std::vector<Json> handed;
  for (const auto& call : interceptor.calls) handed.push_back({{call.method, call.args["row"]}});
  // The row handed over carries the change in stock and not the resulting stock: -1 for the
  // product, although 2 are left.
  std::vector<Json> expected{{{"update product", {{"id", "p1"}, {"stockDelta", -1.0}}}}};
  std::map<std::string, double> perUnit;
  // The expected order is read from the repository, so the test does not depend on which
  // ingredient comes first. With one unit reserved, each delta is simply the negated recipe
  // quantity.
  for (const ProductIngredient& line : runUntilComplete(repo->getIngredientsForProduct("p1"))) {
    expected.push_back({{"update ingredient", {{"id", line.ingredientId}, {"stockDelta", -line.quantity}}}});
    perUnit[line.ingredientId] = line.quantity;
  }
  EXPECT_EQ(handed, expected);

  // Milk is short for two more: nothing changes and nothing is handed over.
  interceptor.clear();
  // Two units need 1 of milk and only 0.5 is left. The product (2) and the coffee (8, of which 4
  // are needed) would suffice, so their unchanged stocks show that a reservation is taken whole or
  // not at all.
  EXPECT_FALSE(runUntilComplete(repo->reserveStock("p1", 2)));
  EXPECT_FALSE(runUntilComplete(repo->reserveStock("nobody", 1)));
  EXPECT_EQ(stored("p1")->stock, 2);
  EXPECT_EQ(ingredientStock("coffee"), 8);
  EXPECT_TRUE(interceptor.calls.empty());

  // Three units go back, more than the one reserved: the product goes from 2 to 5 and the coffee
  // from 8 to 14, which is 8 + 3 * 2.
  runUntilComplete(repo->restoreStock("p1", 3));
  EXPECT_EQ(stored("p1")->stock, 5);
  EXPECT_EQ(ingredientStock("coffee"), 14);
  ASSERT_EQ(interceptor.calls.size(), 3u);
  EXPECT_EQ(interceptor.calls[0].args["row"]["stockDelta"], 3.0);
  // Call 0 is the product. The ingredients are looked up by id, whatever their order: 1.5 for the
  // milk and 6 for the coffee.
  for (std::size_t i = 1; i < 3; ++i) {
    const std::string id = interceptor.calls[i].args["id"];
    EXPECT_EQ(interceptor.calls[i].args["row"]["stockDelta"], 3.0 * perUnit.at(id));
  }
}

TEST_F(LocalProductRepositoryTest, AProductWithoutRecipeReservesOnlyItsOwnStockDownToZero) {
  // The stock equals the quantity reserved, the boundary case: ending at exactly 0 is allowed and
  // counts as non-negative.
  runUntilComplete(repo->create(product("p1", 1)));
  interceptor.clear();
  EXPECT_TRUE(runUntilComplete(repo->reserveStock("p1", 1)));
  EXPECT_EQ(stored("p1")->stock, 0);
  EXPECT_EQ(interceptor.methods(), std::vector<std::string>{"update product"});
  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("p1")));
  EXPECT_FALSE(runUntilComplete(repo->isStockNonNegative("nobody")));
}

TEST_F(LocalProductRepositoryTest, TheProviderFollowsTheMode) {
  auto mode = fx.read(syncModeProvider.notifier());
  EXPECT_EQ(fx.read(productRepositoryProvider), repo);
  mode->setServerMode();
  // Server mode builds a new instance, but still a local one, since the server works on its own
  // database.
  auto server = fx.read(productRepositoryProvider);
  EXPECT_NE(server, repo);
  EXPECT_NE(dynamic_cast<LocalProductRepository*>(server.get()), nullptr);
  mode->setClientMode();
  try {
    fx.read(productRepositoryProvider);
    // ADD_FAILURE records the failure without throwing, so it cannot end up in the catch below.
    ADD_FAILURE() << "a client-mode repository without a client";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RemoteQueryManager not available: not connected to server");
  }
}

}  // namespace
}  // namespace tarvex
