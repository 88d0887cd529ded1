// SPDX-License-Identifier: MIT
// The catalogue's state holders over a real database file: the product and
// ingredient forms' rules, the production cost and suggested price, their
// saves (one record per save, however often it is pressed), the categories'
// summary and save, and the texts of the item search and details.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "presentation/errors/friendly_error_message.h"
#include "presentation/fixed_expenses/fixed_expense_monthly_cost.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/forms/form_validators.h"
#include "presentation/ingredients/ingredient_form_model.h"
#include "presentation/ingredients/ingredients_search.h"
#include "presentation/product_categories/product_categories_state.h"
#include "presentation/products/product_form_model.h"
#include "presentation/products/product_pricing.h"
#include "presentation/products/product_recipe_rows.h"
#include "presentation/stocks/inventory_grid_layout.h"
#include "presentation/stocks/inventory_item_search.h"
#include "presentation/stocks/item_details_texts.h"
#include "presentation/stocks/stocks_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using F = ProductFormNotifier;
using I = IngredientFormNotifier;

// Runs the catalogue's forms, searches and calculations against a database in a temporary folder.
// The forms and providers share one container whose database provider is overridden with the
// fixture's database, so rows seeded through the DAOs or tables are what they read, and their
// saves can be checked in the same place. Tests set controls or search texts and then compare form
// state, stored rows or displayed text. Asynchronous work is run to its end with runUntilComplete,
// or polled with runUntil when a result arrives on its own. The last test covers texts and layout
// without a database.
class CatalogueFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected messages and unit names are English. The setting outlasts the test, so TearDown
    // puts "es" back.
    setDefaultLocaleName("en");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  void TearDown() override {
    // The container's providers use the database, so the container goes before the database is
    // closed.
    container.reset();
    runUntilComplete(database->close());
    setDefaultLocaleName("es");
  }

  // Each ingredient gets stock 10 and minimum 1, which the export test relies on. The row is read
  // back so that the view model reflects what was stored.
  IngredientViewModel addIngredient(const std::string& id, const std::string& name, double price,
                                    UnitType unit = UnitType::kg) {
    runUntilComplete(database->ingredients().insert(IngredientsCompanion::insert(name, price, 10, 1, unit, {.id = id})));
    return IngredientViewModel::fromIngredient(*runUntilComplete(database->ingredientsDao().getById(id)), false);
  }
  std::vector<Product> products() { return runUntilComplete(database->productsDao().getAllProducts()); }
  std::vector<ProductIngredient> recipeOf(const std::string& id) {
    return runUntilComplete(database->productsDao().getIngredientsForProduct(id));
  }
  // Sets enough fields to satisfy the form's rules. Writing the selling price counts as the user's
  // own choice and stops suggestions. Tests with a recipe pass the current cost as buy, so this
  // does not disturb it.
  void fill(ProductFormNotifier& form, const std::string& name, double buy, double sell) {
    form.control<std::string>(F::kName)->setValue(name);
    form.control<double>(F::kPriceBuy)->setValue(buy);
    form.control<double>(F::kPriceSell)->setValue(sell);
    form.control<double>(F::kStock)->setValue(5);
    form.control<long long>(F::kStockMin)->setValue(1);
  }

  // Must stay above database, which takes its path from here; reverse destruction also means the
  // folder outlives the database object.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CatalogueFormsTest, ANewProductFormStartsEmptyActiveAndShowsTheFirstFailingRuleOfEachField) {
  // No stored product is passed, so this is a new one; the two strings prefill the code and the
  // category.
  ProductFormNotifier form(*container, std::nullopt, std::string("750100"), std::string("drinks"));
  EXPECT_FALSE(form.state().valid);
  EXPECT_FALSE(form.state().hasIngredients);
  EXPECT_TRUE(form.lines().empty());
  EXPECT_EQ(form.control<std::string>(F::kCode)->value(), "750100");
  EXPECT_EQ(form.control<std::string>(F::kCategoryId)->value(), "drinks");
  EXPECT_EQ(form.control<bool>(F::kActive)->value(), true);
  EXPECT_FALSE(form.tracker()->isDirty()) << "the prefilled values are the starting point";

  struct Case {
    const char* control;
    std::optional<std::string> firstError;
  };
  // An empty price fails "required" first; an empty stock fails the minimum.
  for (const Case& c : {Case{F::kName, Validators::requiredKey}, Case{F::kPriceBuy, Validators::requiredKey},
                        Case{F::kPriceSell, Validators::requiredKey}, Case{F::kStock, Validators::minKey},
                        Case{F::kStockMin, Validators::minKey}, Case{F::kCode, std::nullopt}}) {
    EXPECT_EQ(form.form()->control(c.control)->firstError(), c.firstError) << c.control;
  }
  form.control<std::string>(F::kName)->setValue("   ");
  EXPECT_EQ(form.form()->control(F::kName)->firstError(), Validators::requiredKey) << "blanks are no name";
  // A value of -1 gets past "required" and fails the next rule, so the reported error depends on
  // the value as well as the field.
  form.control<double>(F::kPriceBuy)->setValue(-1);
  EXPECT_EQ(form.form()->control(F::kPriceBuy)->firstError(), Validators::minKey);
  form.control<double>(F::kStock)->setValue(0);
  EXPECT_EQ(form.form()->control(F::kStock)->firstError(), std::nullopt) << "0 is accepted";

  // A refused save marks every field touched so all errors show.
  EXPECT_FALSE(runUntilComplete(form.save()));
  EXPECT_TRUE(form.form()->control(F::kName)->touched());
  // Failing rules make save return false without throwing, and nothing reaches the table.
  EXPECT_TRUE(products().empty());
}

TEST_F(CatalogueFormsTest, TheRecipeDrivesTheProductionCostAndTheLabelAndPickingAgainRaisesTheQuantity) {
  const IngredientViewModel milk = addIngredient("milk", "Leche", 0.25, UnitType::l);
  const IngredientViewModel coffee = addIngredient("coffee", "Café", 12, UnitType::kg);
  ProductFormNotifier form(*container, std::nullopt);
  form.control<double>(F::kPriceBuy)->setValue(3);

  form.addIngredient(milk);  // a new line holds 0: the typed price gives way to the cost
  EXPECT_TRUE(form.state().hasIngredients);
  EXPECT_EQ(form.control<double>(F::kPriceBuy)->value(), 0.0);
  // Picking an ingredient that already has a line adds 1 to that line: the three picks give 0, 1
  // and 2, still on one line.
  form.addIngredient(milk);
  form.addIngredient(milk);
  ASSERT_EQ(form.lines().size(), 1u);
  EXPECT_EQ(form.lines()[0].quantity->value(), 2.0);

  form.lines()[0].quantity->setValue(1.5);
  // The cost is price times quantity, 0.25 x 1.5 = 0.375; rounding to cents here would give 0.38
  // and spoil later sums.
  EXPECT_EQ(form.control<double>(F::kPriceBuy)->value(), 0.375) << "unrounded";
  form.addIngredient(coffee);
  form.lines()[1].quantity->setValue(0.02);
  // Coffee adds 12 x 0.02 = 0.24 to the milk's 0.375.
  EXPECT_DOUBLE_EQ(*form.control<double>(F::kPriceBuy)->value(), 0.375 + 0.24);

  form.lines()[1].quantity->setValue(std::nullopt);  // an empty quantity blocks the save
  // Fills in everything else, so the empty quantity is the one thing left that can make the form
  // invalid.
  fill(form, "Latte", *form.control<double>(F::kPriceBuy)->value(), 2);
  EXPECT_FALSE(form.state().valid);
  form.lines()[1].quantity->setValue(0.02);
  EXPECT_TRUE(form.state().valid);

  form.removeLine(0);
  // Taking milk out recomputes the cost from the remaining line, 12 x 0.02.
  EXPECT_DOUBLE_EQ(*form.control<double>(F::kPriceBuy)->value(), 0.24);
  const double cost = *form.control<double>(F::kPriceBuy)->value();
  // Coffee moved up to index 0 when the milk line went, so this removes the last line.
  form.removeLine(0);
  EXPECT_FALSE(form.state().hasIngredients);
  EXPECT_EQ(form.control<double>(F::kPriceBuy)->value(), cost) << "the last cost stays";
}

TEST_F(CatalogueFormsTest, ANewProductsSellingPriceFollowsItsCostUntilTheUserTypesOne) {
  ProductFormNotifier form(*container, std::nullopt);
  // The suggestion is (cost + fixed cost per unit) / (1 - margin), rounded to cents: (10 + 0) /
  // 0.7 = 14.2857, shown as 14.29.
  form.setPriceData(SuggestedPriceData{.fixedCostPerUnit = 0, .margin = 0.3});
  form.control<double>(F::kPriceBuy)->setValue(10);
  EXPECT_EQ(form.control<double>(F::kPriceSell)->value(), 14.29);
  // The form wrote this price itself. If that counted as a user edit, the selling price would stop
  // following the cost after the first suggestion.
  EXPECT_FALSE(form.userEditedPriceSell());

  form.control<double>(F::kPriceSell)->setValue(20);
  form.control<double>(F::kPriceSell)->setValue(std::nullopt);  // clearing does not undo the choice
  // The earlier edit still counts, so the price stays empty; a form still making suggestions would
  // put 50 / 0.7 = 71.43 here.
  form.control<double>(F::kPriceBuy)->setValue(50);
  EXPECT_EQ(form.control<double>(F::kPriceSell)->value(), std::nullopt);

  // A stored product never gets a suggestion.
  ProductViewModel stored;
  stored.id = "p";
  stored.name = "Té";
  stored.unitaryPriceBuy = 1;
  stored.unitaryPriceSell = 7;
  ProductFormNotifier editing(*container, UpsertProductParam::fromProductViewModel(stored));
  // With the cost of 4 set next, these figures would suggest (4 + 1) / 0.5 = 10, so the 7 checked
  // below shows that no suggestion was applied.
  editing.setPriceData(SuggestedPriceData{.fixedCostPerUnit = 1, .margin = 0.5});
  editing.control<double>(F::kPriceBuy)->setValue(4);
  EXPECT_EQ(editing.control<double>(F::kPriceSell)->value(), 7.0);
}

TEST_F(CatalogueFormsTest, ThePricingBasisAndTheSuggestedPrice) {
  const auto expense = [](double amount, FixedExpenseFrequency frequency, std::int64_t interval, bool active = true) {
    return FixedExpense{.amount = amount, .frequency = frequency, .frequencyInterval = interval, .active = active};
  };
  // Without a schedule that reads, one booking per period of the frequency;
  // an interval of 1 or less is every period; a paused one adds nothing.
  EXPECT_DOUBLE_EQ(monthlyFixedCost({expense(900, FixedExpenseFrequency::monthly, 1),
                                     expense(78, FixedExpenseFrequency::weekly, 2)}),
                   900 + 169);  // 78 x 52 / 2 / 12
  // Per month these are 12 x 365 / 12 = 365 for the daily expense, 1200 / 12 = 100 for the annual
  // one and 99 for the interval of 0, which counts as 1. The paused one adds 0.
  EXPECT_DOUBLE_EQ(monthlyFixedCost({expense(12, FixedExpenseFrequency::daily, 1),
                                     expense(1200, FixedExpenseFrequency::annual, 1),
                                     expense(99, FixedExpenseFrequency::monthly, 0),
                                     expense(99, FixedExpenseFrequency::monthly, 1, false)}),
                   365 + 100 + 99);

  struct Case {
    double fixed;
    long long sales;
    double revenue;
    double profit;
    SuggestedPriceData expected;
  };
  // The fixed cost is shared over the units sold, 1051.55 / 100 = 10.5155, and is 0 without sales,
  // which avoids a division by zero. The margin is profit / revenue held between 0.01 and 0.95:
  // 990 / 1000 is cut to 0.95, -50 / 1000 is raised to 0.01 and 400 / 1000 stays 0.4. Without
  // revenue it falls back to 0.3.
  for (const Case& c : {Case{1051.55, 100, 0, 0, {10.5155, 0.3}}, Case{500, 0, 1000, 990, {0, 0.95}},
                        Case{0, 3, 1000, -50, {0, 0.01}}, Case{0, 3, 1000, 400, {0, 0.4}}}) {
    const SuggestedPriceData got = suggestedPriceDataOf(c.fixed, c.sales, c.revenue, c.profit);
    EXPECT_DOUBLE_EQ(got.fixedCostPerUnit, c.expected.fixedCostPerUnit);
    EXPECT_DOUBLE_EQ(got.margin, c.expected.margin);
  }
  EXPECT_EQ(suggestedSellPrice(10, {0, 0.3}), 14.29);
  // The fixed cost is added before dividing by the margin's remainder: 20.5155 / 0.7 = 29.3079,
  // rounded to 29.31.
  EXPECT_EQ(suggestedSellPrice(10, {10.5155, 0.3}), 29.31);
  // Without a cost there is nothing to base a price on, and a margin of 1 would divide by 1 - 1 =
  // 0. Both give no suggestion instead of a number.
  EXPECT_EQ(suggestedSellPrice(0, {0, 0.3}), std::nullopt);
  EXPECT_EQ(suggestedSellPrice(10, {0, 1}), std::nullopt);

  // An empty database: no sales, no revenue, no fixed expenses.
  EXPECT_EQ(runUntilComplete(loadSuggestedPriceData(*container, DateTime::now())), (SuggestedPriceData{0, 0.3}));
}

TEST_F(CatalogueFormsTest, SavingStoresTheProductWithItsRecipeOnceAndAnEditKeepsItInStep) {
  const IngredientViewModel milk = addIngredient("milk", "Leche", 0.25, UnitType::l);
  const IngredientViewModel coffee = addIngredient("coffee", "Café", 12);
  ProductFormNotifier form(*container, std::nullopt);
  form.addIngredient(milk);
  form.lines()[0].quantity->setValue(0.2);
  form.addIngredient(coffee);
  form.lines()[1].quantity->setValue(0.02);
  // The cost at this point is 0.2 x 0.25 + 0.02 x 12 = 0.29. Passing it back leaves the recipe's
  // figure in place.
  fill(form, "Latte", *form.control<double>(F::kPriceBuy)->value(), 2.5);
  form.control<std::string>(F::kCode)->setValue("  ");

  // A double press: the second is refused while the first runs.
  Task<bool> first = form.save();
  Task<bool> second = form.save();
  std::optional<bool> firstResult;
  // Declared after firstResult, which the spawned coroutine writes through a reference, so the
  // result outlives the scope.
  AsyncScope scope;
  // Spawning the first save returns control to the test while that save is still running. The
  // lambda captures nothing and takes the task and the result as parameters, because a coroutine
  // keeps its parameters in its frame, while captures would die with the temporary lambda.
  scope.spawn([](Task<bool> t, std::optional<bool>& out) -> Task<void> { out = co_await std::move(t); }(
      std::move(first), firstResult));
  EXPECT_TRUE(form.state().saving);
  // The second press gets a plain false, as failing rules do, and not an exception.
  EXPECT_FALSE(runUntilComplete(std::move(second)));
  testing::runUntil([&] { return firstResult.has_value(); }, testing::kDefaultTimeout, "the save");
  EXPECT_EQ(firstResult, true);
  EXPECT_FALSE(form.state().saving);
  // After a successful save the saved values become the new starting point, so the form no longer
  // counts as changed.
  EXPECT_FALSE(form.tracker()->isDirty());

  ASSERT_EQ(products().size(), 1u);
  const Product stored = products()[0];
  EXPECT_EQ(stored.name, "Latte");
  EXPECT_EQ(stored.code, std::nullopt) << "a blank code is stored as none";
  EXPECT_DOUBLE_EQ(stored.unitaryPriceBuy, 0.2 * 0.25 + 0.02 * 12);
  EXPECT_EQ(recipeOf(stored.id).size(), 2u);

  // Reopened as the scanner opens it: the recipe comes along and an
  // unchanged save keeps it.
  const UpsertProductParam param = runUntilComplete(loadUpsertProductParam(*container, stored.id));
  ASSERT_EQ(param.product.ingredients.size(), 2u);
  ProductFormNotifier editing(*container, param);
  // The cost worked out from the reloaded recipe agrees with the stored one, and loading the lines
  // does not mark the form as changed.
  EXPECT_DOUBLE_EQ(*editing.control<double>(F::kPriceBuy)->value(), stored.unitaryPriceBuy);
  EXPECT_FALSE(editing.tracker()->isDirty());
  EXPECT_TRUE(runUntilComplete(editing.save()));
  EXPECT_EQ(recipeOf(stored.id).size(), 2u);

  // The order of the reloaded lines is not assumed, so milk's position is found by its ingredient
  // id.
  editing.removeLine(editing.lines()[0].ingredient.id == "milk" ? 0 : 1);
  editing.control<double>(F::kPriceSell)->setValue(3);
  editing.control<bool>(F::kActive)->setValue(false);
  EXPECT_TRUE(runUntilComplete(editing.save()));
  // Still one row, so the edit changed the stored product under its id and did not insert another.
  // The recipe is brought into step too: milk's row is gone and coffee's remains.
  ASSERT_EQ(products().size(), 1u);
  EXPECT_EQ(products()[0].unitaryPriceSell, 3);
  EXPECT_FALSE(products()[0].active);
  ASSERT_EQ(recipeOf(stored.id).size(), 1u);
  EXPECT_EQ(recipeOf(stored.id)[0].ingredientId, "coffee");
}

TEST_F(CatalogueFormsTest, ADuplicateCodeIsRefusedAndAnEditOfADeletedProductIsAnError) {
  ProductFormNotifier first(*container, std::nullopt);
  fill(first, "Agua", 0.5, 1);
  first.control<std::string>(F::kCode)->setValue("A-1");
  ASSERT_TRUE(runUntilComplete(first.save()));
  ProductFormNotifier second(*container, std::nullopt);
  fill(second, "Agua grande", 0.7, 1.5);
  second.control<std::string>(F::kCode)->setValue(" A-1 ");
  // A duplicate code passes the form's own rules and surfaces as an exception from the save. If
  // none comes, ADD_FAILURE records that and the test carries on to the remaining checks.
  try {
    runUntilComplete(second.save());
    ADD_FAILURE() << "a second product with the code A-1 was saved";
  } catch (...) {
    EXPECT_EQ(friendlyErrorMessage(*currentL10n(), std::current_exception()), "The code A-1 is already in use") << "the trimmed code, named";
  }
  EXPECT_FALSE(second.state().saving) << "the form stays usable";
  EXPECT_EQ(products().size(), 1u);
  // An ingredient may have a product's code, not another ingredient's.
  for (const char* name : {"Agua mineral", "Agua de coco"}) {
    IngredientFormNotifier ingredient(*container, std::nullopt, std::nullopt);
    ingredient.control<std::string>(I::kName)->setValue(name);
    ingredient.control<double>(I::kPrice)->setValue(0.3);
    ingredient.control<double>(I::kStock)->setValue(3);
    ingredient.control<double>(I::kStockMin)->setValue(1);
    // The unit is required; without it save would return false on the form's rules and the
    // duplicate code would never come into play.
    ingredient.chooseUnit(UnitType::l);
    ingredient.control<std::string>(I::kCode)->setValue("A-1");
    // The first ingredient shares A-1 with the product and must save. The second then meets the
    // first ingredient's code and must fail, so the order of the two names matters.
    if (std::string(name) == "Agua mineral") {
      EXPECT_TRUE(runUntilComplete(ingredient.save()));
      continue;
    }
    try {
      runUntilComplete(ingredient.save());
      ADD_FAILURE() << "a second ingredient with the code A-1 was saved";
    } catch (...) {
      EXPECT_EQ(friendlyErrorMessage(*currentL10n(), std::current_exception()), "The code A-1 is already in use");
    }
  }
  EXPECT_EQ(runUntilComplete(database->ingredientsDao().getAll()).size(), 1u);

  const std::string id = products()[0].id;
  // The edit form is opened while the product exists and the row is deleted under it. The save
  // must then report the deletion and must not bring the product back, as the empty list at the
  // end confirms.
  ProductFormNotifier editing(*container, UpsertProductParam{.id = id, .product = first.model()});
  runUntilComplete(database->productsDao().deleteProduct(id));
  try {
    runUntilComplete(editing.save());
    ADD_FAILURE() << "the save of a deleted product succeeded";
  } catch (...) {
    EXPECT_EQ(friendlyErrorMessage(*currentL10n(), std::current_exception()), std::string(currentL10n()->sProductoEliminado()));
  }
  EXPECT_TRUE(products().empty());
}

TEST_F(CatalogueFormsTest, TheIngredientFormsRulesUnitAndSave) {
  // The string is the scanned code, which prefills a new ingredient's code field.
  IngredientFormNotifier form(*container, std::nullopt, std::string("AZ-9"));
  EXPECT_EQ(form.control<std::string>(I::kCode)->value(), "AZ-9");
  EXPECT_FALSE(form.tracker()->isDirty()) << "a scanned code alone is no change";
  struct Case {
    const char* control;
    std::optional<std::string> firstError;
  };
  for (const Case& c : {Case{I::kName, Validators::requiredKey}, Case{I::kPrice, Validators::requiredKey},
                        Case{I::kStock, Validators::minKey}, Case{I::kStockMin, Validators::minKey},
                        Case{I::kUnit, Validators::requiredKey}}) {
    EXPECT_EQ(form.form()->control(c.control)->firstError(), c.firstError) << c.control;
  }
  form.control<double>(I::kPrice)->setValue(0);
  EXPECT_EQ(form.form()->control(I::kPrice)->firstError(), Validators::minKey) << "a price must be above 0";
  // Without a chosen unit the label uses a general word. The unit part follows the locale set in
  // SetUp, while the words before it stay the same.
  EXPECT_EQ(ingredientPriceLabel(std::nullopt), "Precio por Unit");
  form.chooseUnit(UnitType::kg);
  EXPECT_EQ(ingredientPriceLabel(form.state().unit), "Precio por kilogram (kg)");

  form.control<std::string>(I::kName)->setValue("Azúcar");
  form.control<double>(I::kPrice)->setValue(0.8);
  form.control<double>(I::kStock)->setValue(3);
  form.control<double>(I::kStockMin)->setValue(1);
  form.control<std::string>(I::kCode)->setValue("   ");
  ASSERT_TRUE(runUntilComplete(form.save()));
  const std::vector<Ingredient> stored = runUntilComplete(database->ingredientsDao().getAll());
  ASSERT_EQ(stored.size(), 1u);
  // The three blanks typed as the code are stored as no code, not as text.
  EXPECT_EQ(stored[0].code, std::nullopt);
  EXPECT_EQ(stored[0].unit, UnitType::kg);

  // Reopened from its card (no pictures read): editing ignores a scanned code.
  IngredientFormNotifier editing(*container, UpsertIngredientParam::fromIngredient(stored[0]), std::string("X"));
  // The "X" passed in is dropped, and an ingredient stored without a code shows an empty text in
  // the control, not a missing value.
  EXPECT_EQ(editing.control<std::string>(I::kCode)->value(), "");
  // Removing the row while the form is open leaves the save with nothing to update, which it
  // reports as a deleted item.
  runUntilComplete(database->ingredientsDao().deleteById(stored[0].id));
  try {
    runUntilComplete(editing.save());
    ADD_FAILURE() << "the save of a deleted ingredient succeeded";
  } catch (...) {
    EXPECT_EQ(friendlyErrorMessage(*currentL10n(), std::current_exception()), std::string(currentL10n()->sItemEliminado()));
  }
}

TEST_F(CatalogueFormsTest, AnIngredientPanelFiltersByNameAsTypedAndExportsWhatItShows) {
  addIngredient("i1", "Jamón serrano", 9);
  addIngredient("i2", "Queso", 5, UnitType::piece);
  addIngredient("i3", "Jamon cocido", 4);
  const std::string panel = "panel-a";
  // Listening for the whole test keeps this panel's search in use while the query changes between
  // reads.
  Subscription held = container->listen(ingredientsSearchProvider(panel), [](const auto&) {});
  // Sets the panel's query, waits until the list has a value and returns the ids sorted, so the
  // expectations do not depend on the order of the list.
  const auto listed = [&](const std::string& query) {
    container->read(ingredientsSearchQueryProvider(panel).notifier())->set(query);
    testing::runUntil([&] { return container->read(ingredientsSearchProvider(panel)).hasValue(); },
                      testing::kDefaultTimeout, "the list");
    std::vector<std::string> ids;
    // Kept in a local because looping directly over value() of a temporary could leave the loop
    // reading a destroyed list.
    const auto list = container->read(ingredientsSearchProvider(panel));
    for (const IngredientViewModel& i : list.value()) ids.push_back(i.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  EXPECT_EQ(listed(""), (std::vector<std::string>{"i1", "i2", "i3"}));
  // Case and accents are both ignored, so "JAMON" finds "Jamón serrano" as well as "Jamon cocido".
  EXPECT_EQ(listed("JAMON"), (std::vector<std::string>{"i1", "i3"}));
  // The query is not trimmed to an empty one, which would list everything. No name holds three
  // blanks in a row, so nothing matches.
  EXPECT_TRUE(listed("   ").empty()) << "blanks are a query";
  Subscription other = container->listen(ingredientsSearchQueryProvider("panel-b"), [](const std::string&) {});
  EXPECT_EQ(std::string(container->read(ingredientsSearchQueryProvider("panel-b"))), "")
      << "each panel has its own query";

  // Called for its effect: it leaves the panel showing one ingredient, and the export must contain
  // just that one.
  listed("queso");
  const auto shown = container->read(ingredientsSearchProvider(panel));
  const ExportTable table = ingredientsExportTable(shown.value());
  ASSERT_EQ(table.rows.size(), 1u);
  EXPECT_EQ(table.headers.front(), "ID");
  // Price, stock and minimum are exported as numbers, 5, 10 and 1, while the unit is exported as
  // its English name.
  EXPECT_EQ(table.rows[0], (ExportRow{std::string("i2"), std::string("Queso"), std::string(""), 5.0, 10.0, 1.0,
                                      std::string("Unit"), std::string("")}));
}

TEST_F(CatalogueFormsTest, TheStockListsFollowTheSearchAndTheStoredRows) {
  addIngredient("i1", "Café molido", 9);
  runUntilComplete(database->products().insert(ProductsCompanion::insert("Café", {.id = std::string("p1")})));
  runUntilComplete(database->products().insert(
      ProductsCompanion::insert("Cafetera", {.id = std::string("p2"), .active = false})));
  Subscription products = container->listen(filteredStockProductsProvider, [](const auto&) {});
  Subscription ingredients = container->listen(filteredStockIngredientsProvider, [](const auto&) {});
  // Works with either provider: waits for a value, then returns the names sorted so that list
  // order does not matter.
  const auto names = [&](auto& provider) {
    testing::runUntil([&] { return container->read(provider).hasValue(); }, testing::kDefaultTimeout, "the list");
    const auto list = container->read(provider);
    std::vector<std::string> found;
    for (const auto& item : list.value()) found.push_back(item.name);
    std::sort(found.begin(), found.end());
    return found;
  };
  // Puts expected names in the same byte order as the found ones. In UTF-8 "é" sorts after "e", so
  // "Cafetera" comes before "Café", which is easy to get wrong by hand.
  const auto sorted = [](std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
  };
  EXPECT_EQ(names(filteredStockProductsProvider), sorted({"Café", "Cafetera"})) << "inactive too";
  // One search text drives both lists, but they match differently: "cafe" finds "Café molido"
  // among the ingredients, yet among the products it finds "Cafetera" and not "Café".
  container->read(stocksSearchProvider.notifier())->set("cafe");
  EXPECT_EQ(names(filteredStockIngredientsProvider), (std::vector<std::string>{"Café molido"})) << "accents folded";
  EXPECT_EQ(names(filteredStockProductsProvider), (std::vector<std::string>{"Cafetera"})) << "accents count";
  // Both product names contain these letters in another case, so case is ignored for products even
  // though accents are not.
  container->read(stocksSearchProvider.notifier())->set("CAF");
  EXPECT_EQ(names(filteredStockProductsProvider).size(), 2u);
  // The search text is still "CAF", which "Caffè" also contains, so the product must stay in the
  // list under its new name.
  runUntilComplete(database->products().update(ProductsCompanion{.name = std::string("Caffè")}, "id = ?", {"p2"}));
  // Emitted again on its own: nothing but the stored rename.
  testing::runUntil([&] { return names(filteredStockProductsProvider) == sorted({"Café", "Caffè"}); },
                    testing::kDefaultTimeout, "the renamed product");
}

TEST_F(CatalogueFormsTest, TheRecipeDialogsRowsAreByNameWithoutDeletedIngredientsAndItsQuantityTexts) {
  for (const auto& [id, name] : {std::pair{"a", "azúcar"}, std::pair{"l", "Leche"}, std::pair{"c", "Café"},
                                 std::pair{"x", "Borrado"}}) {
    addIngredient(id, name, 1);
  }
  runUntilComplete(database->products().insert(ProductsCompanion::insert("Latte", {.id = std::string("p")})));
  for (const char* id : {"a", "l", "c", "x"}) {
    runUntilComplete(database->productsDao().addIngredientToProduct("p", id, 0.25));
  }
  // Deleted after it was added to the recipe, so the loader has to leave out a recipe row whose
  // ingredient is gone.
  runUntilComplete(database->ingredientsDao().deleteById("x"));
  std::vector<std::string> names;
  for (const RecipeRow& row : runUntilComplete(loadRecipeRows(*container, "p"))) names.push_back(row.ingredient.name);
  // Capitals sort before small letters, so "azúcar" comes after "Leche"; this is not dictionary
  // order.
  EXPECT_EQ(names, (std::vector<std::string>{"Café", "Leche", "azúcar"}));
  // Whole quantities drop their decimals and the others show only the digits they need.
  for (const auto& [value, text] : {std::pair{2.0, "2"}, std::pair{1.5, "1.5"}, std::pair{0.25, "0.25"},
                                    std::pair{0.75, "0.75"}, std::pair{10.0, "10"}}) {
    EXPECT_EQ(recipeDialogQuantity(value), text) << value;
  }
}

TEST_F(CatalogueFormsTest, TheCategoriesSummaryAndSave) {
  const auto product = [](std::optional<std::string> category, double stock) {
    Product row;
    row.categoryId = std::move(category);
    row.stock = stock;
    return row;
  };
  const std::vector<ProductCategory> categories{{.id = "a", .name = "Bebidas"}, {.id = "b", .name = "Postres"},
                                                {.id = "c", .name = "Panes"}, {.id = "d", .name = "Salsas"}};
  std::vector<Product> products;
  for (int i = 0; i < 5; ++i) products.push_back(product("a", 1.5));
  for (int i = 0; i < 3; ++i) products.push_back(product("b", 1));
  // One product has no category and two name "gone", which is not in the list. All three are
  // counted together, with a stock of 3 x 2 = 6.
  for (int i = 0; i < 3; ++i) products.push_back(product(i == 0 ? std::nullopt : std::optional<std::string>("gone"), 2));
  products.push_back(product("d", 1234.5));
  const CategoriesSummary summary = categoriesSummary(categories, products);
  EXPECT_EQ(summary.categoryCount, 4);
  EXPECT_EQ(summary.productCount, 12);
  // The ranking goes by number of products, not stock: "Salsas" has by far the largest stock,
  // 1234.5, but just one product, so it falls outside the three places.
  ASSERT_EQ(summary.top.size(), 3u);
  // Five products with 1.5 each make 7.50.
  EXPECT_EQ(summary.top[0].text(), "5 (stock 7.50)");
  // Postres and the products without a category tie at three. Postres comes first although its
  // stock is 3 against 6, so the larger stock does not break the tie.
  EXPECT_EQ(summary.top[1].name, "Postres");
  EXPECT_EQ(summary.top[2].name, "Sin categoría") << "missing categories count as none";
  EXPECT_EQ((CategoryUsage{.name = "x", .count = 1, .stock = 1234.5}).text(), "1 (stock 1,234.50)");
  EXPECT_TRUE(categoriesSummary(categories, {}).top.empty());

  EXPECT_TRUE(categoryNameError("  ").has_value());
  // The limit is inclusive: 100 characters pass and 101 are refused.
  EXPECT_EQ(categoryNameError(std::string(100, 'a')), std::nullopt);
  EXPECT_EQ(categoryNameError(std::string(101, 'a')), currentL10n()->validationMaxLength(100));
  runUntilComplete(saveProductCategory(*container, std::nullopt, {.name = " Bebidas ", .iconCode = 7, .colorValue = 0xFF00FF00}));
  const auto stored = runUntilComplete(database->productCategoriesDao().getAllCategories());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "Bebidas");
  // This value is above the signed 32-bit maximum of 2147483647, so it would not survive being
  // stored in a narrower signed integer.
  EXPECT_EQ(stored[0].colorValue, 0xFF00FF00);
  // The same trimmed name again: the table's uniqueness refuses it.
  EXPECT_ANY_THROW(runUntilComplete(saveProductCategory(*container, std::nullopt, {.name = "Bebidas"})));
  EXPECT_EQ(runUntilComplete(database->productCategoriesDao().getAllCategories()).size(), 1u);
}

TEST(CatalogueTexts, SearchMatchingSubtitlesGridColumnsAndQuantities) {
  // There is no fixture to manage the locale here, so the test sets it and puts "es" back on its
  // last line.
  setDefaultLocaleName("en");
  ProductViewModel latte;
  latte.id = "p1";
  latte.name = "Café con leche";
  latte.code = "cafe-01";
  latte.unitaryPriceBuy = 1250;
  latte.stock = 3;
  latte.stockMin = 5;
  const auto ingredient = [](std::string id, std::string name, UnitType unit, double stock) {
    IngredientViewModel item;
    item.id = std::move(id);
    item.name = std::move(name);
    item.unit = unit;
    item.stock = stock;
    return item;
  };
  const std::vector<InventoryItemViewModel> items{latte, ingredient("i1", "CAFÉ", UnitType::l, 0.999),
                                                  ingredient("i2", "Pan  dulce", UnitType::kg, 12.5)};
  // The matches are pointers, so each name is copied out before the strings are compared.
  const auto names = [&](const std::string& text) {
    std::vector<std::string> found;
    for (const InventoryItemViewModel* item : matchingInventoryItems(items, text)) found.push_back(itemName(*item));
    return found;
  };
  EXPECT_EQ(names(""), (std::vector<std::string>{"Café con leche", "CAFÉ", "Pan  dulce"}));
  EXPECT_EQ(names("cafe"), (std::vector<std::string>{"Café con leche", "CAFÉ"}));
  EXPECT_TRUE(names("01").empty()) << "codes are not searched";
  // Blanks are searched as typed, and "Pan  dulce" is the one name with two in a row.
  EXPECT_EQ(names("  "), (std::vector<std::string>{"Pan  dulce"}));

  const InventoryItemSubtitle product = inventoryItemSubtitle(items[0]);
  EXPECT_EQ(product.price, "$1,250.00");
  EXPECT_EQ(product.stock, " · 3 en stock");
  // A stock of 3 is under the product's minimum of 5.
  EXPECT_TRUE(product.lowStock);
  // Extra digits are cut, not rounded: 0.999 shows as 0.99, so the text does not claim a full
  // litre that is not there.
  EXPECT_EQ(inventoryItemSubtitle(items[1]).stock, " · 0.99 L en stock");
  EXPECT_EQ(inventoryItemSubtitle(items[2]).stock, " · 12.50 kg en stock");
  EXPECT_FALSE(inventoryItemSubtitle(items[2]).lowStock);

  struct Grid {
    int width;
    InventoryGridLayout layout;
  };
  // Most widths sit at or next to a step. One column becomes two at 350 and three at 500; at 600
  // the columns stay at three and the second value goes from 16 to 24. Four columns are reached by
  // 800, five by 1100, and six start at 1400.
  for (const Grid& g : {Grid{349, {1, 16, 0.85}}, Grid{350, {2, 16, 1}}, Grid{499, {2, 16, 1}}, Grid{500, {3, 16, 1}},
                        Grid{600, {3, 24, 1}}, Grid{800, {4, 24, 1}}, Grid{1024, {4, 24, 1}}, Grid{1100, {5, 24, 1}},
                        Grid{1399, {5, 24, 1}}, Grid{1400, {6, 24, 1}}}) {
    EXPECT_EQ(inventoryGridLayout(g.width), g.layout) << g.width;
  }

  // The stock cut without the floor-on-doubles error: only true extra digits are cut.
  struct Quantity {
    double value;
    const char* shown;
  };
  // In doubles 0.29 x 100 is just under 29 and 1.15 x 100 just under 115, so a plain floor would
  // show 0.28 and 1.14. Whole numbers lose their decimals; the others get two, as in 2.50 and
  // -0.50.
  for (const Quantity& q : {Quantity{0.29, "0.29"}, Quantity{1.15, "1.15"}, Quantity{2.999, "2.99"}, Quantity{7.0, "7"},
                            Quantity{-0.5, "-0.50"}, Quantity{12.3456, "12.34"}, Quantity{2.5, "2.50"}}) {
    EXPECT_EQ(formatStockQuantity(q.value), q.shown) << q.value;
  }
  // This text keeps one decimal on whole numbers, "2.0", unlike recipeDialogQuantity, which shows
  // "2".
  for (const Quantity& q : {Quantity{2, "2.0"}, Quantity{0.25, "0.25"}, Quantity{3, "3.0"}, Quantity{1.5, "1.5"}}) {
    EXPECT_EQ(recipeQuantityText(q.value), q.shown) << q.value;
  }
  // An unknown id, an area with an empty name and a missing list of areas all show as a dash.
  const std::vector<Area> areas{{.id = "k", .name = "Cocina"}, {.id = "n", .name = ""}};
  EXPECT_EQ(detailsAreaName(areas, std::string("k")), "Cocina");
  EXPECT_EQ(detailsAreaName(areas, std::string("gone")), "-");
  EXPECT_EQ(detailsAreaName(areas, std::string("n")), "-");
  EXPECT_EQ(detailsAreaName(std::nullopt, std::string("k")), "-");
  setDefaultLocaleName("es");
}

}  // namespace
}  // namespace tarvex
