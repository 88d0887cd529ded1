// SPDX-License-Identifier: MIT
// Products over a real database file: writes with normalized codes, updates
// that keep what they do not give, the in-use check before a delete, the
// single-statement stock writes and the reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/products_dao.h"
#include "data/daos/steps/product_stock.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/users.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Drives the products DAO through its public calls and checks the rows it leaves behind. The
// helpers run the main loop until a job completes, so a statement in a test sees the committed
// result of the one before it. Later fixtures build on this one: one feeds in stock deltas as
// parameters, another adds ingredient rows for recipes. The stream tests push emissions into a
// vector and run the loop until the expected one arrives, so the listener must be in place before
// the write it is to report.
class ProductsDaoTest : public ::testing::Test {
 protected:
  // The name always comes from the first argument and overwrites a name set in rest. Returns the
  // id of the new row, whether it was given or generated, and lets a failure of the job through as
  // an exception.
  std::string create(std::string name, ProductsCompanion rest = {}) {
    rest.name = std::move(name);
    return runUntilComplete(products().createProduct(rest));
  }
  // value() throws when the id has no row, so a missing product ends the test instead of comparing
  // default fields.
  Product product(const std::string& id) { return runUntilComplete(products().getProductById(id)).value(); }
  ProductsDao& products() { return db->productsDao(); }

  // Must be declared before db: db is opened from it, and members are destroyed in reverse order,
  // so the database closes while the fixture still exists.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(ProductsDaoTest, CreateKeepsAGivenIdAndStoresCodesNormalized) {
  EXPECT_EQ(&db->productsDao(), &db->productsDao());
  // The code goes in with spaces on both sides and must come back, and be found, as plain
  // "750100".
  EXPECT_EQ(create("Café", {.id = std::string("p-1"), .code = std::optional<std::string>("  750100 ")}), "p-1");
  EXPECT_EQ(product("p-1").code, "750100");
  EXPECT_EQ(runUntilComplete(products().getProductByCode("750100"))->id, "p-1");

  // Blank codes become null, so any number of them never collide on UNIQUE.
  const std::string a = create("Té", {.code = std::optional<std::string>("   ")});
  const std::string b = create("Mate", {.code = std::optional<std::string>("")});
  // Neither call gave an id, so both were generated and must differ.
  EXPECT_NE(a, b);
  EXPECT_FALSE(product(a).code.has_value());
  EXPECT_FALSE(product(b).code.has_value());
  // p-1 already holds 750100, so a second product with that code is refused.
  EXPECT_ANY_THROW(create("Otro", {.code = std::optional<std::string>("750100")}));
}

TEST_F(ProductsDaoTest, UpdateWritesWhatItGivesAndKeepsEveryAbsentColumn) {
  // Sets four columns that the update below leaves out, so the checks can tell a kept value from
  // an overwritten one.
  const std::string id = create("Café", {.unitaryPriceSell = 2.5, .stock = 7.0, .active = false,
                                         .createdAt = DateTime::fromSeconds(1'700'000'000)});
  // True means a row was updated. The code is trimmed here just as on creation: " CD " is stored
  // as "CD".
  EXPECT_TRUE(runUntilComplete(products().updateProduct(
      {.id = id, .name = std::string("Café doble"), .code = std::optional<std::string>(" CD ")})));
  const Product updated = product(id);
  EXPECT_EQ(updated.name, "Café doble");
  EXPECT_EQ(updated.code, "CD");
  EXPECT_EQ(updated.unitaryPriceSell, 2.5);
  EXPECT_EQ(updated.stock, 7.0);
  EXPECT_FALSE(updated.active);
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), 1'700'000'000);

  // An id without a row is a plain false, but a companion without any id throws, since nothing
  // says which row to write.
  EXPECT_FALSE(runUntilComplete(products().updateProduct({.id = std::string("nobody"), .stock = 1.0})));
  EXPECT_THROW(runUntilComplete(products().updateProduct({.stock = 1.0})), std::invalid_argument);
}

// Three products cover the outcomes: one in a cart and a kitchen order, one in a kitchen order
// only, one in neither. The first must report the cart, so the order of the two checks matters.
TEST_F(ProductsDaoTest, TheInUseReasonNamesTheCartBeforeTheKitchenOrder) {
  const std::string both = create("Café");
  const std::string kitchen = create("Té");
  const std::string free = create("Mate");
  // User, cart and cart line go in parent first, because each row refers to the one before it.
  runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
  runUntilComplete(
      db->cartInstances().insert(CartInstancesCompanion::insert("ana", "Caja", {.id = std::string("cart")})));
  runUntilComplete(db->cartItems().insert(CartItemsCompanion::insert("cart", both, 1)));
  // Kitchen-order lines without their order, area and turn: only the line matters here.
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = OFF"));
  // The order id 'k' names no row, which is why foreign keys are off for these inserts.
  for (const std::string& id : {both, kitchen}) {
    runUntilComplete(db->customStatement(
        "INSERT INTO comanda_items (id, comanda_id, product_id, quantity) VALUES (?, 'k', ?, 1)",
        {"line-" + id, id}));
  }
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = ON"));

  const std::optional<Refusal> inCart = runUntilComplete(products().getProductInUseReason(both));
  ASSERT_TRUE(inCart.has_value());
  EXPECT_EQ(inCart->what(), AppLocalizationsEs().sNoSePuedeEliminarElProductoPorqueEsta());
  EXPECT_TRUE(inCart->isEntityInUse());
  EXPECT_EQ(runUntilComplete(products().getProductInUseReason(kitchen)), Refusal(RefusalKind::productInComanda));
  EXPECT_EQ(runUntilComplete(products().getProductInUseReason(free)), std::nullopt);
  // An unknown id also gives no reason, so an empty answer does not prove that the product exists.
  EXPECT_EQ(runUntilComplete(products().getProductInUseReason("nobody")), std::nullopt);
  // Deleting a product in use fails as an exception, not as a count of 0, and the row stays.
  EXPECT_ANY_THROW(runUntilComplete(products().deleteProduct(both)));
  EXPECT_TRUE(runUntilComplete(products().getProductById(both)).has_value());
}

TEST_F(ProductsDaoTest, DeleteTakesTheRecipeRowsWithIt) {
  const std::string id = create("Latte");
  // The recipe row refers to this ingredient, so it has to be there first.
  runUntilComplete(db->ingredients().insert(
      IngredientsCompanion::insert("Leche", 1.0, 5.0, 0.0, UnitType::l, {.id = std::string("milk")})));
  runUntilComplete(db->productIngredients().insert(ProductIngredientsCompanion::insert(id, "milk", 0.2)));
  // The count covers the product row only: it is 1 although a recipe row goes too, and 0 once the
  // product is gone.
  EXPECT_EQ(runUntilComplete(products().deleteProduct(id)), 1);
  EXPECT_EQ(runUntilComplete(db->customSelect("SELECT * FROM product_ingredients")).size(), 0u);
  EXPECT_EQ(runUntilComplete(products().deleteProduct(id)), 0);
}

struct DeltaCase {
  // Becomes part of the test name, so it must be unique and use only letters, digits and
  // underscores.
  const char* label;
  double stock;
  double delta;
  // What applyStockDelta must return; on false, after equals stock.
  bool applied;
  double after;
};

class ProductStockDelta : public ProductsDaoTest, public ::testing::WithParamInterface<DeltaCase> {};

// A decrease is applied only if the result is not below zero; an increase is applied whatever the
// result, so stock that is already negative can be brought back up in steps.
TEST_P(ProductStockDelta, GuardsOnlyDecreases) {
  const DeltaCase& c = GetParam();
  const std::string id = create("Café", {.stock = c.stock});
  EXPECT_EQ(runUntilComplete(products().applyStockDelta(id, c.delta)), c.applied);
  EXPECT_EQ(product(id).stock, c.after);
}

// The decreases: 3 - 3 = 0 is allowed, 3 - 3.5 = -0.5 is refused and leaves 3, and -1 - 1 is
// refused. The increase -5 + 2 = -3 passes although it ends below zero.
INSTANTIATE_TEST_SUITE_P(
    Deltas, ProductStockDelta,
    ::testing::Values(DeltaCase{"down_to_exactly_zero", 3.0, -3.0, true, 0.0},
                      DeltaCase{"below_zero_refused", 3.0, -3.5, false, 3.0},
                      DeltaCase{"up_while_still_negative", -5.0, 2.0, true, -3.0},
                      DeltaCase{"down_while_negative_refused", -1.0, -1.0, false, -1.0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ProductsDaoTest, DeductAndTheNonNegativeCheckCompareExactly) {
  const std::string id = create("Café", {.stock = 2.0});
  // 2 - 2 leaves exactly 0, which is allowed; the next unit would give -1 and is refused without a
  // write.
  EXPECT_TRUE(runUntilComplete(products().deductStock(id, 2)));
  EXPECT_FALSE(runUntilComplete(products().deductStock(id, 1)));
  EXPECT_EQ(product(id).stock, 0.0);
  EXPECT_TRUE(product(id).updatedAt.has_value());
  // Zero counts as non-negative, while a missing product gives false.
  EXPECT_TRUE(runUntilComplete(products().isStockNonNegative(id)));
  EXPECT_FALSE(runUntilComplete(products().isStockNonNegative("nobody")));
  // Even an increase reports false here: no row matched, so nothing was applied.
  EXPECT_FALSE(runUntilComplete(products().applyStockDelta("nobody", 1.0)));
  EXPECT_FALSE(runUntilComplete(products().deductStock("nobody", 1)));
}

TEST_F(ProductsDaoTest, FilterByNameLowerCasesTheTextButSqliteFoldsAsciiOnly) {
  // Fixed creation times make the newest-first order of the results known in advance.
  create("Café con leche", {.createdAt = DateTime::fromSeconds(100)});
  create("CAFÉ SOLO", {.createdAt = DateTime::fromSeconds(200)});
  create("Té", {.createdAt = DateTime::fromSeconds(300)});
  // The search text becomes "café", but SQLite's lower() turns "CAFÉ SOLO" into "cafÉ solo", which
  // does not contain it. Only the name already written with a small é matches.
  EXPECT_EQ(testing::namesOf(runUntilComplete(products().filterByName("CAFÉ"))), (std::vector<std::string>{"Café con leche"}));
  // "caf" is pure ASCII, so both spellings match.
  EXPECT_EQ(testing::namesOf(runUntilComplete(products().filterByName("caf"))),
            (std::vector<std::string>{"CAFÉ SOLO", "Café con leche"}));
  EXPECT_EQ(testing::namesOf(runUntilComplete(products().getAllProducts())),
            (std::vector<std::string>{"Té", "CAFÉ SOLO", "Café con leche"}));
}

TEST_F(ProductsDaoTest, TheWatchedListFollowsWritesNewestFirst) {
  // Declared before the subscription so that it outlives the callback that writes to it.
  std::vector<std::vector<Product>> seen;
  auto subscription = products().watchAllProducts().listen([&](const std::vector<Product>& list) {
    seen.push_back(list);
  });
  // The current list is sent on listening, even when empty. Waiting for it first keeps it apart
  // from the list caused by the create.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first list");
  EXPECT_TRUE(seen[0].empty());
  create("Viejo", {.createdAt = DateTime::fromSeconds(100)});
  runUntil([&] { return seen.size() == 2; }, 5s, "no list after the create");
  const std::string id = create("Nuevo", {.createdAt = DateTime::fromSeconds(200)});
  // Waits for a list with both products rather than for a number of emissions.
  runUntil([&] { return !seen.empty() && seen.back().size() == 2; }, 5s, "no list after the second create");
  EXPECT_EQ(testing::namesOf(seen.back()), (std::vector<std::string>{"Nuevo", "Viejo"}));
  const std::size_t before = seen.size();
  runUntilComplete(products().applyStockDelta(id, 1.0));
  runUntil([&] { return seen.size() == before + 1; }, 5s, "no list after the stock write");
  // The front is the newer product, whose stock went from 0 to 1.
  EXPECT_EQ(seen.back().front().stock, 1.0);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// Adds ingredient rows and a direct read of their stock, for the tests where a product's stock
// moves together with its recipe.
class ProductRecipeStock : public ProductsDaoTest {
 protected:
  // The id doubles as the name.
  void ingredient(std::string id, double stock) {
    runUntilComplete(db->ingredients().insert(IngredientsCompanion::insert(id, 1.0, stock, 0.0, UnitType::g,
                                                                           {.id = id})));
  }
  double ingredientStock(const std::string& id) {
    // Throws if the ingredient does not exist or its stock does not come back as a double.
    return std::get<double>(
        runUntilComplete(db->customSelect("SELECT stock FROM ingredients WHERE id = ?", {id})).at(0).at(0));
  }
};

TEST_F(ProductRecipeStock, ReservingTakesTheProductAndItsRecipeOrNothing) {
  // Without a recipe only the product's own stock decides: 2 - 2 = 0 passes, one more is refused.
  const std::string plain = create("Agua", {.stock = 2.0});
  EXPECT_TRUE(runUntilComplete(products().reserveStock(plain, 2)));
  EXPECT_FALSE(runUntilComplete(products().reserveStock(plain, 1)));
  EXPECT_EQ(product(plain).stock, 0.0);
  EXPECT_FALSE(runUntilComplete(products().reserveStock("nobody", 1)));

  const std::string latte = create("Latte", {.stock = 10.0});
  ingredient("coffee", 100.0);
  ingredient("milk", 0.3);
  runUntilComplete(products().addIngredientToProduct(latte, "coffee", 7.0));
  runUntilComplete(products().addIngredientToProduct(latte, "milk", 0.1));
  // 0.1 x 3 is slightly above 0.3 in doubles: the exact guard refuses.
  EXPECT_FALSE(runUntilComplete(products().reserveStock(latte, 3)));
  // The product had 10 and the coffee 100 against 7 x 3 = 21, so both had enough. The milk alone
  // refuses, and nothing may stay taken.
  EXPECT_EQ(product(latte).stock, 10.0);
  EXPECT_EQ(ingredientStock("coffee"), 100.0);
  EXPECT_EQ(ingredientStock("milk"), 0.3);

  // Two units need 14 coffee and 0.2 milk, which are there: coffee ends at 100 - 14 = 86 and the
  // product at 10 - 2 = 8.
  EXPECT_TRUE(runUntilComplete(products().reserveStock(latte, 2)));
  EXPECT_EQ(product(latte).stock, 8.0);
  EXPECT_EQ(ingredientStock("coffee"), 86.0);
}

TEST_F(ProductRecipeStock, RestoringFollowsTheCurrentRecipeAndSkipsMissingRows) {
  const std::string latte = create("Latte", {.stock = 1.0});
  ingredient("coffee", 10.0);
  ingredient("milk", 1.0);
  runUntilComplete(products().addIngredientToProduct(latte, "coffee", 2.0));
  runUntilComplete(products().addIngredientToProduct(latte, "milk", 0.5));
  // These calls return the number of recipe rows touched, so changing the milk after its removal
  // gives 0 and does not add it back.
  EXPECT_EQ(runUntilComplete(products().removeIngredientFromProduct(latte, "milk")), 1);
  EXPECT_EQ(runUntilComplete(products().updateIngredientQuantity(latte, "coffee", 3.0)), 1);
  EXPECT_EQ(runUntilComplete(products().updateIngredientQuantity(latte, "milk", 3.0)), 0);
  // Uses the recipe as it is now: coffee gets 3 x 2 = 6 back, 10 to 16, and the milk, no longer in
  // the recipe, keeps 1.
  runUntilComplete(products().restoreStock(latte, 2));
  EXPECT_EQ(product(latte).stock, 3.0);
  EXPECT_EQ(ingredientStock("coffee"), 16.0);
  EXPECT_EQ(ingredientStock("milk"), 1.0);
  EXPECT_NO_THROW(runUntilComplete(products().restoreStock("nobody", 1)));
  // An ingredient can be in a recipe once; a new quantity goes through updateIngredientQuantity.
  EXPECT_ANY_THROW(runUntilComplete(products().addIngredientToProduct(latte, "coffee", 1.0)));
}

TEST_F(ProductRecipeStock, AReservationInsideTheCallersJobGoesWhenALaterStepFails) {
  const std::string id = create("Agua", {.stock = 5.0});
  // The job borrows id by reference, so it has to finish within this scope.
  auto job = db->runInTransaction({}, [&id](DatabaseSession& session) {
    // Runs on the caller's session and thus in its transaction. The 2 units are taken there, and
    // the exception below rolls them back to 5.
    EXPECT_TRUE(reserveProductStock(session, id, 2));
    throw std::runtime_error("sale failed");
  });
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(product(id).stock, 5.0);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

TEST_F(ProductRecipeStock, TheChangeStreamSendsTheWholeListThenOnlyTheRowsEachCommitChanged) {
  const std::string water = create("Agua", {.stock = 5.0, .createdAt = DateTime::fromSeconds(100)});
  const std::string latte = create("Latte", {.stock = 5.0, .createdAt = DateTime::fromSeconds(200)});
  const std::string bread = create("Pan", {.createdAt = DateTime::fromSeconds(300)});
  ingredient("coffee", 10.0);
  runUntilComplete(products().addIngredientToProduct(latte, "coffee", 2.0));
  std::vector<ProductChanges> seen;
  auto subscription = products().watchProductChanges().listen([&](const ProductChanges& c) { seen.push_back(c); });
  // Counts the emissions at the time of the call and waits for one more, so call it right after a
  // write, before the loop has delivered that write's change. It returns a copy, which stays valid
  // when the vector grows.
  auto next = [&](const char* what) {
    const std::size_t before = seen.size();
    runUntil([&] { return seen.size() > before; }, 5s, what);
    return seen.back();
  };
  auto ids = [](const ProductChanges& changes) {
    std::vector<std::string> listed;
    for (const ProductWithRecipe& p : changes.products) listed.push_back(p.product.id);
    return listed;
  };
  runUntil([&] { return !seen.empty(); }, 5s, "the whole list");
  // The first emission is marked whole and lists the products newest first; the later ones carry
  // differences only.
  EXPECT_TRUE(seen[0].whole);
  EXPECT_EQ(ids(seen[0]), (std::vector<std::string>{bread, latte, water}));

  // A stock write: that product alone, as stored now.
  runUntilComplete(products().reserveStock(water, 2));
  ProductChanges changes = next("the stock write");
  EXPECT_FALSE(changes.whole);
  EXPECT_EQ(ids(changes), std::vector<std::string>{water});
  EXPECT_EQ(changes.products[0].product.stock, 3.0);
  EXPECT_TRUE(changes.removedIds.empty());

  // The recipe's ingredient is part of the product's row.
  runUntilComplete(products().reserveStock(latte, 1));
  changes = next("the recipe's stock write");
  // The reservation writes the product and its coffee in one commit, and the product comes once,
  // with the coffee at 10 - 2 = 8.
  EXPECT_EQ(ids(changes), std::vector<std::string>{latte});
  ASSERT_EQ(changes.products[0].ingredients.size(), 1u);
  EXPECT_EQ(changes.products[0].ingredients[0].first.stock, 8.0);
  // Raw SQL has to name the table it writes, here in the last argument, for the stream to react.
  runUntilComplete(db->customUpdate("UPDATE ingredients SET stock = 1 WHERE id = 'coffee'", {}, {"ingredients"}));
  changes = next("the ingredient's own write");
  // No product row changed, yet the latte is sent because its recipe contains the coffee.
  EXPECT_EQ(ids(changes), std::vector<std::string>{latte});
  EXPECT_EQ(changes.products[0].ingredients[0].first.stock, 1.0);

  // A deletion: the id alone; a deleted ingredient leaves the recipe.
  EXPECT_EQ(runUntilComplete(products().deleteProduct(bread)), 1);
  changes = next("the deletion");
  EXPECT_TRUE(changes.products.empty());
  EXPECT_EQ(changes.removedIds, std::vector<std::string>{bread});
  runUntilComplete(db->customUpdate("DELETE FROM ingredients WHERE id = 'coffee'", {}, {"ingredients"}));
  changes = next("the ingredient's deletion");
  EXPECT_EQ(ids(changes), std::vector<std::string>{latte});
  EXPECT_TRUE(changes.products[0].ingredients.empty());

  // A product created: it alone; a write of nothing: nothing.
  const std::string tea = create("Té");
  changes = next("the new product");
  EXPECT_EQ(ids(changes), std::vector<std::string>{tea});
  // The bread was deleted above, so this changes no row, but an emission still follows. Listeners
  // must accept an empty change.
  EXPECT_FALSE(runUntilComplete(products().reserveStock(bread, 1)));
  changes = next("the refused reservation");
  EXPECT_TRUE(changes.empty());
}

TEST_F(ProductRecipeStock, TheWatchedCatalogGroupsRecipesUnderTheirProducts) {
  const std::string water = create("Agua", {.createdAt = DateTime::fromSeconds(100)});
  const std::string latte = create("Latte", {.createdAt = DateTime::fromSeconds(200)});
  ingredient("coffee", 10.0);
  ingredient("milk", 5.0);
  runUntilComplete(products().addIngredientToProduct(latte, "coffee", 2.0));
  runUntilComplete(products().addIngredientToProduct(latte, "milk", 0.5));
  std::vector<std::vector<ProductWithRecipe>> seen;
  auto subscription = products().watchProducts().listen([&](const std::vector<ProductWithRecipe>& list) {
    seen.push_back(list);
  });
  runUntil([&] { return seen.size() == 1; }, 5s, "no first catalog");
  ASSERT_EQ(seen[0].size(), 2u);
  // Two recipe rows still give one entry for the latte; the water has no recipe and is listed all
  // the same.
  EXPECT_EQ(seen[0][0].product.id, latte);
  ASSERT_EQ(seen[0][0].ingredients.size(), 2u);
  double total = 0;
  // Summing avoids relying on the order of the ingredients; 2.0 + 0.5 is exact in doubles.
  for (const auto& [item, quantity] : seen[0][0].ingredients) total += quantity;
  EXPECT_EQ(total, 2.5);
  EXPECT_EQ(seen[0][1].product.id, water);
  EXPECT_TRUE(seen[0][1].ingredients.empty());

  // Only a recipe row goes and no product is written, yet the catalog is sent again.
  runUntilComplete(products().removeIngredientFromProduct(latte, "milk"));
  runUntil([&] { return seen.size() == 2; }, 5s, "no catalog after the recipe change");
  ASSERT_EQ(seen[1][0].ingredients.size(), 1u);
  EXPECT_EQ(seen[1][0].ingredients[0].first.id, "coffee");
}

}  // namespace
}  // namespace tarvex
