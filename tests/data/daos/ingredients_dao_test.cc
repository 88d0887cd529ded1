// SPDX-License-Identifier: MIT
// Ingredients over a real database file: writes with normalized codes,
// updates that keep what they do not give, the accent-folded name filter, the
// single-statement stock writes and the in-use check before a delete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/products.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Each test runs on its own instance, so it opens its own database and no rows carry over from one
// test to the next.
class IngredientsDaoTest : public ::testing::Test {
 protected:
  // Inserts one ingredient with fixed values for the columns the tests rarely vary and returns its
  // id. Optional columns such as id, code or createdAt go in through rest. The call waits for the
  // write to finish, so the row can be read at once, and a refused insert comes out as an
  // exception the caller can expect.
  std::string create(std::string name, double stock = 0.0, IngredientsCompanion rest = {}) {
    IngredientsCompanion values = IngredientsCompanion::insert(std::move(name), 1.5, stock, 0.0, UnitType::g, rest);
    return runUntilComplete(ingredients().createIngredient(values));
  }
  // Reads the row anew on each call, so a test sees the stored state and not an earlier copy. A
  // missing row makes value() throw; tests that expect no row call getById directly.
  Ingredient ingredient(const std::string& id) { return runUntilComplete(ingredients().getById(id)).value(); }
  IngredientsDao& ingredients() { return db->ingredientsDao(); }

  // Must be declared before db: the initializer of db calls open() on it, and members are
  // destroyed in reverse order, so the database goes away before the fixture does.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(IngredientsDaoTest, CreateKeepsAGivenIdAndStoresCodesNormalized) {
  EXPECT_EQ(&db->ingredientsDao(), &db->ingredientsDao());
  // The tab and the trailing space are trimmed from the code, and the returned id is the one
  // passed in, not a generated one.
  EXPECT_EQ(create("Leche", 1.0, {.id = std::string("milk"), .code = std::optional<std::string>("\tL-01 ")}), "milk");
  EXPECT_EQ(ingredient("milk").code, "L-01");
  EXPECT_EQ(runUntilComplete(ingredients().getByCode("L-01"))->id, "milk");
  EXPECT_EQ(runUntilComplete(ingredients().getByCode("L-02")), std::nullopt);
  EXPECT_EQ(runUntilComplete(ingredients().getById("nobody")), std::nullopt);

  // Blank codes become null, so any number of them never collide on UNIQUE.
  const std::string a = create("Sal", 0.0, {.code = std::optional<std::string>("  ")});
  const std::string b = create("Azúcar", 0.0, {.code = std::optional<std::string>("")});
  // Neither call gave an id, so each row must have received a generated one of its own.
  EXPECT_NE(a, b);
  EXPECT_FALSE(ingredient(a).code.has_value());
  EXPECT_FALSE(ingredient(b).code.has_value());
  // The new row collides with the trimmed code of "milk", which shows that uniqueness works on the
  // normalized value.
  EXPECT_ANY_THROW(create("Otra leche", 0.0, {.code = std::optional<std::string>("L-01")}));
  // Creating is a plain insert: a repeated id throws and does not replace the existing row.
  EXPECT_ANY_THROW(create("Repetida", 0.0, {.id = std::string("milk")}));
}

TEST_F(IngredientsDaoTest, UpdateWritesTheWholeRowItGivesAndKeepsEveryAbsentColumn) {
  // The description and createdAt are set here because the edit below leaves both out; they must
  // have a value that a careless update could lose.
  const std::string id = create("Leche", 4.0,
                                {.description = std::optional<std::string>("entera"),
                                 .createdAt = DateTime::fromSeconds(1'700'000'000)});
  // Carries all the columns that insert() demands plus id and code. The code has blanks around it,
  // so the update path must normalize just as the create path does.
  IngredientsCompanion edit =
      IngredientsCompanion::insert("Leche descremada", 2.0, 4.0, 1.0, UnitType::l,
                                   {.id = id, .code = std::optional<std::string>(" LD ")});
  EXPECT_TRUE(runUntilComplete(ingredients().updateIngredient(edit)));
  const Ingredient updated = ingredient(id);
  EXPECT_EQ(updated.name, "Leche descremada");
  EXPECT_EQ(updated.code, "LD");
  EXPECT_EQ(updated.unit, UnitType::l);
  EXPECT_EQ(updated.stockMin, 1.0);
  EXPECT_EQ(updated.description, "entera");
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), 1'700'000'000);

  // An unknown id is an ordinary false result, not an exception, and no row is created for it.
  edit.id = std::string("nobody");
  EXPECT_FALSE(runUntilComplete(ingredients().updateIngredient(edit)));
  // A partial value set is refused before anything is written: the row stays.
  EXPECT_ANY_THROW(runUntilComplete(ingredients().updateIngredient({.id = id, .stock = 0.0})));
  // The refused set asked for a stock of 0.0, so reading 4.0 shows that nothing of it was stored.
  EXPECT_EQ(ingredient(id).stock, 4.0);
  // With no id there is no row to aim at. That is a caller error and throws, unlike the unknown id
  // above, which answers false.
  edit.id = ColumnValue<std::string>::absent();
  EXPECT_THROW(runUntilComplete(ingredients().updateIngredient(edit)), std::invalid_argument);
}

// These two writes have no floor: 2.0 - 5.0 gives -3.0, and adding 0.5 gives -2.5. Code that needs
// a refusal below zero has to use applyStockDelta instead.
TEST_F(IngredientsDaoTest, PlainStockWritesCheckNothingAndLeaveUpdatedAtAlone) {
  const std::string id = create("Harina", 2.0);
  runUntilComplete(ingredients().decreaseStock(id, 5.0));
  EXPECT_EQ(ingredient(id).stock, -3.0);
  runUntilComplete(ingredients().increaseStock(id, 0.5));
  EXPECT_EQ(ingredient(id).stock, -2.5);
  EXPECT_FALSE(ingredient(id).updatedAt.has_value());
  EXPECT_FALSE(runUntilComplete(ingredients().isStockNonNegative(id)));
  // With an unknown id both writes finish quietly, so the caller gets no sign that nothing was
  // changed.
  EXPECT_NO_THROW(runUntilComplete(ingredients().decreaseStock("nobody", 1.0)));
  EXPECT_NO_THROW(runUntilComplete(ingredients().increaseStock("nobody", 1.0)));
}

// One row of the delta table. The flag applied serves twice, as the expected return value and as
// whether updatedAt gets set; after is the stock expected in the end. The label becomes part of
// the test name, so it must be unique and hold just letters, digits and underscores.
struct DeltaCase {
  const char* label;
  double stock;
  double delta;
  bool applied;
  double after;
};

// Adds the parameter to the fixture, so each case also starts with a new database.
class IngredientStockDelta : public IngredientsDaoTest, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(IngredientStockDelta, GuardsOnlyDecreasesAndStampsTheChange) {
  const DeltaCase& c = GetParam();
  const std::string id = create("Harina", c.stock);
  EXPECT_EQ(runUntilComplete(ingredients().applyStockDelta(id, c.delta)), c.applied);
  EXPECT_EQ(ingredient(id).stock, c.after);
  // A new ingredient has no updatedAt, so finding one here can only come from the delta. A refused
  // delta must leave it null.
  EXPECT_EQ(ingredient(id).updatedAt.has_value(), c.applied);
}

// The rule looks at the direction first. 2.0 - 2.0 = 0.0 is allowed and 2.0 - 2.5 = -0.5 is
// refused, but -5.0 + 2.0 = -3.0 is applied although the result is still negative, so a restock
// can climb out of a deficit in steps.
INSTANTIATE_TEST_SUITE_P(
    Deltas, IngredientStockDelta,
    ::testing::Values(DeltaCase{"down_to_exactly_zero", 2.0, -2.0, true, 0.0},
                      DeltaCase{"below_zero_refused", 2.0, -2.5, false, 2.0},
                      DeltaCase{"up_while_still_negative", -5.0, 2.0, true, -3.0},
                      DeltaCase{"down_while_negative_refused", -1.0, -0.5, false, -1.0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(IngredientsDaoTest, StockChecksOfMissingIngredients) {
  // A missing ingredient answers false even for an increase, the same value as a refused decrease,
  // so the caller cannot tell the two apart from the result.
  EXPECT_FALSE(runUntilComplete(ingredients().applyStockDelta("nobody", 1.0)));
  EXPECT_FALSE(runUntilComplete(ingredients().isStockNonNegative("nobody")));
  EXPECT_TRUE(runUntilComplete(ingredients().isStockNonNegative(create("Sal", 0.0))));
}

TEST_F(IngredientsDaoTest, FilterByNameMatchesTheTextWithoutAccentsAgainstNamesWithout) {
  // The creation times are given so that the expected order, newest first, does not depend on how
  // fast the rows are written.
  create("Azucar moreno", 0.0, {.createdAt = DateTime::fromSeconds(100)});
  create("Azúcar", 0.0, {.createdAt = DateTime::fromSeconds(200)});
  create("AZUCAR glas", 0.0, {.createdAt = DateTime::fromSeconds(300)});
  // Accents are removed from the search text but not from the stored names. All three spellings
  // therefore search for "azucar", which finds the two unaccented names in either case and misses
  // "Azúcar".
  for (const char* text : {"azucar", "azúcar", "AZÚCAR"}) {
    EXPECT_EQ(testing::namesOf(runUntilComplete(ingredients().filterByName(text))),
              (std::vector<std::string>{"AZUCAR glas", "Azucar moreno"}))
        << text;
  }
  // As a LIKE wildcard the underscore would have matched "Azucar moreno".
  EXPECT_TRUE(runUntilComplete(ingredients().filterByName("az_car m")).empty());  // "_" is only itself
  EXPECT_EQ(testing::namesOf(runUntilComplete(ingredients().getAll())),
            (std::vector<std::string>{"AZUCAR glas", "Azúcar", "Azucar moreno"}));
}

TEST_F(IngredientsDaoTest, TheInUseReasonHoldsWhileARecipeNamesTheIngredient) {
  const std::string milk = create("Leche", 5.0);
  const std::string latte = runUntilComplete(db->productsDao().createProduct({.name = std::string("Latte")}));
  const std::string cortado = runUntilComplete(db->productsDao().createProduct({.name = std::string("Cortado")}));
  // Two recipes name the same ingredient, so removing one of them must not yet clear the reason;
  // it goes away with the last one.
  runUntilComplete(db->productsDao().addIngredientToProduct(latte, milk, 0.2));
  runUntilComplete(db->productsDao().addIngredientToProduct(cortado, milk, 0.1));
  const std::optional<Refusal> inRecipe = runUntilComplete(ingredients().getIngredientInUseReason(milk));
  // Stops the test here if there is no reason, because the next line dereferences it.
  ASSERT_TRUE(inRecipe.has_value());
  EXPECT_EQ(inRecipe->what(), AppLocalizationsEs().sNoSePuedeEliminarElIngredientePorqueEsta());
  runUntilComplete(db->productsDao().removeIngredientFromProduct(latte, milk));
  EXPECT_EQ(runUntilComplete(ingredients().getIngredientInUseReason(milk)), Refusal(RefusalKind::ingredientInRecipe));
  runUntilComplete(db->productsDao().removeIngredientFromProduct(cortado, milk));
  EXPECT_EQ(runUntilComplete(ingredients().getIngredientInUseReason(milk)), std::nullopt);
  // No reason means that no recipe names the id. It does not mean that the ingredient exists.
  EXPECT_EQ(runUntilComplete(ingredients().getIngredientInUseReason("nobody")), std::nullopt);
}

TEST_F(IngredientsDaoTest, DeleteTakesTheRecipeRowsWithIt) {
  const std::string milk = create("Leche", 5.0);
  const std::string latte = runUntilComplete(db->productsDao().createProduct({.name = std::string("Latte")}));
  runUntilComplete(db->productsDao().addIngredientToProduct(latte, milk, 0.2));
  // The delete does not consult the in-use reason: it succeeds although a recipe names the
  // ingredient. A caller that wants the refusal must ask for the reason first. The result is the
  // number of ingredients deleted, so repeating it gives 0.
  EXPECT_EQ(runUntilComplete(ingredients().deleteById(milk)), 1);
  EXPECT_TRUE(runUntilComplete(db->productsDao().getIngredientsForProduct(latte)).empty());
  EXPECT_EQ(runUntilComplete(ingredients().deleteById(milk)), 0);
}

TEST_F(IngredientsDaoTest, TheWatchedListFollowsEveryWriteNewestFirst) {
  // Declared before the subscription, whose callback holds a reference to it, so it outlives the
  // subscription.
  std::vector<std::vector<Ingredient>> seen;
  auto subscription = ingredients().watchAll().listen([&](const std::vector<Ingredient>& list) {
    seen.push_back(list);
  });
  // Listening delivers the current list without any write, here the empty one. It arrives through
  // the main loop, so the test has to run the loop until it is there.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first list");
  EXPECT_TRUE(seen[0].empty());
  create("Vieja", 0.0, {.createdAt = DateTime::fromSeconds(100)});
  const std::string id = create("Nueva", 0.0, {.createdAt = DateTime::fromSeconds(200)});
  // Waits for the length of the newest list and not for a number of lists, so it holds whether the
  // two creates arrive as one list or as two.
  runUntil([&] { return !seen.empty() && seen.back().size() == 2; }, 5s, "no list after the creates");
  EXPECT_EQ(testing::namesOf(seen.back()), (std::vector<std::string>{"Nueva", "Vieja"}));
  const std::size_t before = seen.size();
  runUntilComplete(ingredients().increaseStock(id, 3.0));
  // A stock write must also wake the watcher, although it changes neither the members of the list
  // nor their order. "Nueva" stays in front, now with 0.0 + 3.0.
  runUntil([&] { return seen.size() == before + 1; }, 5s, "no list after the stock write");
  EXPECT_EQ(seen.back().front().stock, 3.0);
}

}  // namespace
}  // namespace tarvex
