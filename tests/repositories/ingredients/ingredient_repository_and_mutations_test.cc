// SPDX-License-Identifier: MIT
// Ingredients over a real database file: the local repository's hand-overs
// and the editor's mutations with their in-use refusal.
#include <gtest/gtest.h>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "repositories/ingredients/ingredient_mutations.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "data/providers/database_providers.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Tests ingredient writes at two levels over one database: directly through the repository, and
// through the mutation providers that the editor uses. The fixture's interceptor records what is
// handed over, while the two hooks collect the errors and refusals that the mutations publish. A
// test clears the interceptor after its setup, so that later checks see only the calls of the step
// under test.
class IngredientsTest : public ::testing::Test {
 protected:
  IngredientsTest() {
    // Replaces the fixture's container to plug in the hooks, so the repository has to be read
    // after this. The hooks write into members of this test, which outlive the calls made here.
    fx.container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(fx.database),
        syncInterceptorProvider.overrideWithValue(fx.interceptor),
        inventoryMutationHooksProvider.overrideWithValue(InventoryMutationHooks{
            .notifyCaught = [this](std::exception_ptr e) { caught.push_back(e); },
            .notifyRefusal = [this](const Refusal& r) { notified.push_back(r); }}),
    });
    repo = fx.read(ingredientRepositoryProvider);
  }
  Ingredient ingredient(std::string id, double stock) {
    return {.id = std::move(id), .name = "Leche", .unitaryPriceBuy = 1.2, .stock = stock, .stockMin = 0.5,
            .unit = UnitType::l};
  }
  std::optional<Ingredient> stored(const std::string& id) { return runUntilComplete(repo->getById(id)); }
  // The refusal a mutation raised, or none when it raised another error.
  template <class P>
  std::optional<Refusal> refusalOf(const P& provider) {
    try {
      // The refusal is caught before the catch-all; the other way round it could not be told from
      // a database error. Getting past this line means the mutation succeeded, which is recorded
      // as a test failure.
      runUntilComplete(firstResult(*fx.container, provider));
    } catch (const Refusal& refusal) {
      return refusal;
    } catch (...) {
      return std::nullopt;
    }
    ADD_FAILURE() << "the mutation did not fail";
    return std::nullopt;
  }

  testing::RepositoryFixture fx;
  std::shared_ptr<IngredientRepository> repo;
  std::vector<std::exception_ptr> caught;
  std::vector<Refusal> notified;
};

TEST_F(IngredientsTest, WritesAreHandedOverInTheirJobAndACreateWhoseHandOverFailsIsNotStored) {
  // Makes the hand-over fail while the ingredient itself is valid, so a stored row afterwards
  // would mean that the two do not commit together.
  fx.interceptor->failNext = true;
  EXPECT_THROW(runUntilComplete(repo->create(ingredient("milk", 2))), std::exception);
  EXPECT_FALSE(stored("milk").has_value());
  // Starts the record afresh, so the list checked below begins with the successful create.
  fx.interceptor->clear();
  EXPECT_TRUE(runUntilComplete(repo->create(ingredient("milk", 2))).success);
  EXPECT_TRUE(stored("milk").has_value());
  const DateTime createdAt = stored("milk")->createdAt;

  Ingredient changed = *stored("milk");
  // A stock below zero is accepted by the update and only reported by isStockNonNegative().
  changed.stock = -0.5;
  runUntilComplete(repo->update(changed));
  // The creation time must survive an update; it is compared in whole seconds.
  EXPECT_EQ(stored("milk")->createdAt.secondsSinceEpoch(), createdAt.secondsSinceEpoch());
  EXPECT_TRUE(stored("milk")->updatedAt.has_value());
  EXPECT_FALSE(runUntilComplete(repo->isStockNonNegative("milk")));
  // An unknown ingredient answers false, just like one with negative stock, and raises no error.
  EXPECT_FALSE(runUntilComplete(repo->isStockNonNegative("nobody")));

  runUntilComplete(repo->deleteById("milk"));
  EXPECT_EQ(fx.interceptor->methods(),
            (std::vector<std::string>{"create ingredient", "update ingredient", "delete ingredient"}));
  // The third call is the delete, which carries the id but no row.
  EXPECT_EQ(fx.interceptor->calls[2].args,
            (Json{{"id", "milk"}, {"row", nullptr}, {"audit", nullptr}, {"reason", nullptr}}));

  // A write that fails hands nothing over.
  fx.interceptor->clear();
  runUntilComplete(repo->create(ingredient("a", 0)));
  Ingredient clash = ingredient("b", 0);
  // Gives "b" the code that "a" is about to take, so its insert clashes with a stored ingredient.
  clash.code = "X";
  Ingredient coded = ingredient("a", 0);
  coded.code = "X";
  runUntilComplete(repo->update(coded));
  // Drops the two setup calls; what remains must be empty after the failed create.
  fx.interceptor->clear();
  EXPECT_ANY_THROW(runUntilComplete(repo->create(clash)));
  EXPECT_TRUE(fx.interceptor->calls.empty());
  // The boundary case: a stock of exactly 0 counts as non-negative.
  EXPECT_TRUE(runUntilComplete(repo->isStockNonNegative("a")));
}

TEST_F(IngredientsTest, TheMutationsBuildUpdateAndKeepWhatTheFormDoesNotGive) {
  // A code made only of spaces must be stored as no code at all.
  IngredientFormValues values{.code = "  ", .name = "Azúcar", .stock = 3, .stockMin = 1, .unit = UnitType::kg,
                              .unitaryPriceBuy = 0.8};
  values.images = std::vector<PlatformImage>{{.name = "a", .size = 1, .bytes = {7}}};
  runUntilComplete(firstResult(*fx.container, createIngredientProvider(values)));
  const Ingredient created = runUntilComplete(repo->getAll()).at(0);
  EXPECT_EQ(created.code, std::nullopt);
  EXPECT_EQ(created.images->size(), 1u);

  // No images in the form means "leave them": the picture stored by the create must still be there
  // after the update.
  values.images = std::nullopt;
  values.name = "Azúcar moreno";
  // The spaces around the code are trimmed, giving "AZ".
  values.code = " AZ ";
  runUntilComplete(firstResult(*fx.container, updateIngredientProvider({created.id, values})));
  const Ingredient updated = *stored(created.id);
  EXPECT_EQ(updated.name, "Azúcar moreno");
  EXPECT_EQ(updated.code, "AZ");
  EXPECT_EQ(updated.images->size(), 1u);

  // Deleted on another terminal meanwhile: refused, nothing written.
  EXPECT_EQ(refusalOf(updateIngredientProvider({"nobody", values})), Refusal(RefusalKind::ingredientDeleted));
  EXPECT_EQ(runUntilComplete(repo->getAll()).size(), 1u);

  // A code another ingredient has is refused by name, and nothing is published.
  IngredientFormValues clash = values;
  // Keeps the code " AZ ", which trims to the one already stored, so the refusal names "AZ".
  clash.name = "Otro";
  EXPECT_EQ(refusalOf(createIngredientProvider(clash)), Refusal(RefusalKind::codeTaken, {std::string("AZ")}));
  EXPECT_TRUE(caught.empty());

  // Any other database error is published once and raised as it came.
  runUntilComplete(fx.db().customStatement(
      "CREATE TRIGGER refuse_ingredients BEFORE INSERT ON ingredients BEGIN SELECT RAISE(ABORT, 'full'); END"));
  // With no code there is no clash to refuse, so the insert gets as far as the trigger.
  clash.code = "";
  // None here means that the mutation failed with something other than a Refusal.
  EXPECT_EQ(refusalOf(createIngredientProvider(clash)), std::nullopt);
  // Must stop the test if it fails, because the next line reads the first element.
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_NE(errorText(caught[0]).find("full"), std::string::npos);
  // The deleted and code-taken refusals above were raised without going through notifyRefusal,
  // unlike the recipe refusal in the next test.
  EXPECT_TRUE(notified.empty());
  EXPECT_EQ(runUntilComplete(repo->getAll()).size(), 1u);
}

TEST_F(IngredientsTest, AnIngredientThatARecipeUsesIsRefusedWithTheRecipeReason) {
  runUntilComplete(repo->create(ingredient("milk", 2)));
  runUntilComplete(fx.db().productsDao().createProduct({.id = std::string("latte"), .name = std::string("Latte")}));
  // This recipe link is what blocks the deletion; removing it further down lets the same mutation
  // succeed.
  runUntilComplete(fx.db().productsDao().addIngredientToProduct("latte", "milk", 0.2));
  fx.interceptor->clear();

  setDefaultLocaleName("es");
  const std::optional<Refusal> refusal = refusalOf(deleteIngredientProvider("milk"));
  // Also guards the dereferences of the refusal that follow.
  ASSERT_EQ(refusal, Refusal(RefusalKind::ingredientInRecipe));
  EXPECT_EQ(refusal->message(AppLocalizationsEs()), AppLocalizationsEs().sNoSePuedeEliminarElIngredientePorqueEsta());
  // The refusal is both raised to the caller and published once through the hook.
  EXPECT_EQ(notified, std::vector<Refusal>{*refusal});
  EXPECT_TRUE(caught.empty());
  EXPECT_TRUE(stored("milk").has_value());
  // A refused delete hands nothing over, in line with the row still being stored.
  EXPECT_TRUE(fx.interceptor->calls.empty());

  runUntilComplete(fx.db().productsDao().removeIngredientFromProduct("latte", "milk"));
  // The same provider is run again after its refusal, and it must carry out the delete rather than
  // answer with the earlier error.
  runUntilComplete(firstResult(*fx.container, deleteIngredientProvider("milk")));
  EXPECT_FALSE(stored("milk").has_value());
  EXPECT_EQ(fx.interceptor->methods(), std::vector<std::string>{"delete ingredient"});
}

}  // namespace
}  // namespace tarvex
