// SPDX-License-Identifier: MIT
// The catalogue's picture card and the kitchen's recipe dialog in real
// windows over a real database file: the card's stock chip and its low-stock
// only variant, its buttons and the delete confirmation, and the recipe
// scaled by the ordered quantity.
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/products/product_recipe_dialog.h"
#include "features/common/inventory/inventory_items_grid.h"
#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::childrenOf;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::labelTextOf;
using widgettest::runUntil;
using widgettest::TestWindow;

// Shows one card at a time, and later the recipe dialog, and compares what the widgets display and
// which callbacks fire with tables of cases. The fixture owns the database, the provider container
// built over it and the current card; the card's callbacks append item ids to lists that the tests
// read after clicking. Widgets are looked up by name, and the card's names end in the item's id,
// so the ids set here reappear in the lookups. Dialogs open and close across turns of the main
// loop, hence the waits before reading or clicking.
ProductViewModel product(double stock, std::int64_t stockMin, bool active = true) {
  ProductViewModel item;
  item.id = "latte";
  item.name = "Café con leche";
  item.unitaryPriceSell = 2.5;
  item.stock = stock;
  item.stockMin = stockMin;
  item.active = active;
  return item;
}

// The minimum is a double here, while a product's is an integer. The fixed id "milk" is what the
// checks look for at the end of the widget names.
IngredientViewModel ingredient(double stock, double stockMin) {
  IngredientViewModel item;
  item.id = "milk";
  item.name = "Leche";
  item.unitaryPriceBuy = 0.25;
  item.unit = UnitType::l;
  item.stock = stock;
  item.stockMin = stockMin;
  return item;
}

/// The icon drawn inside `root`, or 0 when there is none.
int iconIn(Gtk::Widget& root) {
  // Searches depth first and returns the first non-zero code point, so a widget holding several
  // icons yields the one that comes first in its tree.
  if (auto* glyph = dynamic_cast<IconGlyph*>(&root)) return glyph->codePoint();
  for (Gtk::Widget* child : childrenOf(root))
    if (const int code = iconIn(*child)) return code;
  return 0;
}

// GoogleTest builds a new fixture object for each test, so the folder, database, container and
// recorded lists start fresh per test, but they are shared by all the cases a test loops over.
class InventoryCardAndRecipeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The expected texts are literals such as "3 available", so the language is fixed before any
    // widget is built.
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
  }
  void TearDown() override {
    // The container was given the database, so it is released before the database closes. Closing
    // is a task: the main loop has to run it to its end before the members, the folder among them,
    // are destroyed.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  /// One card alone in the window, with the actions the test records.
  InventoryItemCard& showCard(TestWindow& window, const InventoryItemViewModel& item, bool withEdit, bool withDelete,
                              bool onlyLowStockChip = false) {
    // The callbacks only note the item's id, so a click changes nothing in the database and one
    // item can serve several cases.
    InventoryItemCardOptions options{.onTap = [this](const InventoryItemViewModel& i) { taps.push_back(itemId(i)); },
                                     .onlyLowStockChip = onlyLowStockChip};
    // An action that is not wanted stays unset instead of being set to an empty function: the
    // missing callback is what makes the card leave its button out.
    if (withEdit) options.onEdit = [this](const InventoryItemViewModel& i) { edits.push_back(itemId(i)); };
    if (withDelete) options.onDelete = [this](const InventoryItemViewModel& i) { deletes.push_back(itemId(i)); };
    // Assigning here destroys the card of the previous case, so a reference returned earlier is
    // valid only until the next call.
    card = std::make_unique<InventoryItemCard>(*container, item, options);
    // A fixed request with start alignment keeps the card from stretching over the larger window.
    card->set_size_request(220, 220);
    card->set_halign(Gtk::ALIGN_START);
    card->set_valign(Gtk::ALIGN_START);
    card->show_all();
    window.show(*card);
    // Heights and click positions are meaningful only once the card has been allocated, so callers
    // get it back after layout.
    widgettest::waitForLayout(window.window());
    return *card;
  }
  void addIngredient(const std::string& id, const std::string& name, UnitType unit) {
    testing::runUntilComplete(database->ingredients().insert(IngredientsCompanion::insert(name, 1, 10, 1, unit, {.id = id})));
  }
  // The product row goes in before its recipe lines, which refer to it and to ingredients that
  // must have been added already. The row is then read back, so the caller holds the product as
  // stored; the dereference relies on that insert having succeeded.
  Product addProduct(const std::string& id, const std::string& name, const std::vector<std::pair<std::string, double>>& recipe) {
    testing::runUntilComplete(database->products().insert(ProductsCompanion::insert(name, {.id = id})));
    for (const auto& [ingredientId, quantity] : recipe)
      testing::runUntilComplete(database->productsDao().addIngredientToProduct(id, ingredientId, quantity));
    return *testing::runUntilComplete(database->productsDao().getProductById(id));
  }

  // Declaration order matters: the database path is built from the folder and the container's
  // override from the database. Destruction runs in reverse, so the folder goes after both.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  std::unique_ptr<InventoryItemCard> card;
  // Ids in the order of the calls. A test that compares a list exactly clears it at the start of
  // each case, as earlier cases would otherwise still be in it.
  std::vector<std::string> taps, edits, deletes;
};

TEST_F(InventoryCardAndRecipeDialogTest, TheStockChipSaysLowOrInStockAndTheLowOnlyCardDropsItAndFillsWithItsPicture) {
  struct Case {
    const char* what;
    InventoryItemViewModel item;
    bool onlyLowStockChip;
    std::optional<std::string> chip;  // none: no chip
  };
  // Low means strictly below the minimum: 3 against 5 is low, 5 against 5 is not. Amounts are cut
  // to two decimals, not rounded, so 2.999 reads 2.99. A bare cut would spoil 0.29, because 0.29 *
  // 100 is 28.999999999999996 in a double and would give 0.28; the case demands 0.29.
  const std::vector<Case> cases{
      {"below its minimum", product(3, 5), false, "3 available"},
      {"at its minimum, which is not low", product(5, 5), false, "5 in stock"},
      {"a stock stored with binary noise", ingredient(0.29, 1), false, "0.29 available"},
      {"true extra digits are cut", ingredient(2.999, 1), false, "2.99 in stock"},
      {"low only, and low", product(3, 5), true, "3 available"},
      {"low only, at its minimum", product(5, 5), true, std::nullopt},
      {"low only, an ingredient well stocked", ingredient(12, 1), true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWindow window(400, 400);
    InventoryItemCard& shown = showCard(window, c.item, false, false, c.onlyLowStockChip);
    const std::string id = itemId(c.item);
    Gtk::Widget* chip = findByName(shown, "inventory-card-chip-" + id);
    // The card's own answer has to agree with the widget tree, which is searched separately.
    EXPECT_EQ(shown.showsChip(), c.chip.has_value());
    if (!c.chip) {
      EXPECT_EQ(chip, nullptr);
      // The picture's area is the whole card (inside its tap area).
      Gtk::Widget* column = childrenOf(*childrenOf(shown).at(0)).at(0);
      Gtk::Widget* picture = childrenOf(*column).at(0);
      EXPECT_EQ(picture->get_allocated_height(), column->get_allocated_height());
      continue;
    }
    ASSERT_NE(chip, nullptr);
    ASSERT_TRUE(widgettest::isShown(*chip));
    EXPECT_EQ(labelTextOf(*chip, "chip-label"), *c.chip);
    // The text is compared with the table, while the icon and colour follow from isStockMin, so
    // the three together show that the card applies the same rule.
    const bool low = isStockMin(c.item);
    EXPECT_EQ(iconIn(*chip), low ? IconCodes::warning : IconCodes::inventory);
    Gdk::RGBA expected;
    // The colour is looked up by name in the chip's own style context, so the check follows the
    // theme instead of repeating a colour value.
    ASSERT_TRUE(chip->get_style_context()->lookup_color(low ? "error_container" : "surface_container_high", expected));
    EXPECT_EQ(chip->get_style_context()->get_background_color().to_string(), expected.to_string());
  }
}

TEST_F(InventoryCardAndRecipeDialogTest, TheButtonsShowOnlyForTheActionsGivenAndATapAnywhereElseOpensTheItem) {
  struct Case {
    const char* what;
    InventoryItemViewModel item;
    bool withEdit;
    bool withDelete;
    bool inactiveMarker;
  };
  const std::vector<Case> cases{
      {"a product with both actions", product(5, 1), true, true, false},
      {"an inactive product without actions", product(5, 1, false), false, false, true},
      {"an ingredient with its edit only", ingredient(5, 1), true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both lists are compared with exactly one id below, so what the previous case recorded has to
    // go.
    taps.clear();
    edits.clear();
    TestWindow window(400, 400);
    InventoryItemCard& shown = showCard(window, c.item, c.withEdit, c.withDelete);
    const std::string id = itemId(c.item);
    EXPECT_EQ(findByName(shown, "inventory-card-edit-" + id) != nullptr, c.withEdit);
    EXPECT_EQ(findByName(shown, "inventory-card-delete-" + id) != nullptr, c.withDelete);
    EXPECT_EQ(findByName(shown, "inventory-card-inactive-" + id) != nullptr, c.inactiveMarker);
    EXPECT_EQ(labelTextOf(shown, "inventory-card-price-" + id).empty(), false) << "the price is shown";
    widgettest::clickWithDisplayPointer(*findByName(shown, "inventory-card-" + id));
    // Comparing the whole list also catches a tap that is reported twice.
    EXPECT_EQ(taps, std::vector<std::string>{id});
    if (c.withEdit) {
      widgettest::clickWithDisplayPointer(*findByName(shown, "inventory-card-edit-" + id));
      EXPECT_EQ(edits, std::vector<std::string>{id});
      // The count is still the one from the tap before: a click on the button must not travel on
      // to the card beneath it.
      EXPECT_EQ(taps.size(), 1u) << "the edit button is no tap on the card";
    }
  }
  // An inactive ingredient has nothing to mark: only products are made inactive.
  TestWindow window(400, 400);
  showCard(window, ingredient(5, 1), false, false);
  EXPECT_EQ(findByName(*card, "inventory-card-inactive-milk"), nullptr);
}

TEST_F(InventoryCardAndRecipeDialogTest, DeletingAsksFirstInTheItemsOwnWordsAndOnlyAcceptDeletes) {
  struct Case {
    InventoryItemViewModel item;
    const char* title;
    const char* message;
    bool accept;
  };
  // The same product is used for both answers, so the two runs differ only in the button clicked.
  const std::vector<Case> cases{
      {product(5, 1), "Eliminar producto", "Are you sure you want to delete this product?", false},
      {product(5, 1), "Eliminar producto", "Are you sure you want to delete this product?", true},
      {ingredient(5, 1), "Eliminar ingrediente", "Are you sure you want to delete this ingredient?", true},
  };
  for (const Case& c : cases) {
    const std::string id = itemId(c.item);
    SCOPED_TRACE(id + (c.accept ? " accepted" : " cancelled"));
    deletes.clear();
    TestWindow window(640, 480);
    InventoryItemCard& shown = showCard(window, c.item, false, true);
    widgettest::clickWithDisplayPointer(*findByName(shown, "inventory-card-delete-" + id));
    // The dialog is looked for in the whole window, not in the card, since it opens above it. The
    // reference stays usable for the click as long as the dialog is open.
    Gtk::Widget& accept = widgettest::waitUntilShown(window.window(), "binary-positive");
    EXPECT_TRUE(taps.empty()) << "the delete button is no tap on the card";
    EXPECT_EQ(labelTextOf(window.window(), "dialog-title"), c.title);
    EXPECT_EQ(labelTextOf(window.window(), "dialog-message"), c.message);
    EXPECT_EQ(widgettest::countVisibleLabels(window.window(), "Cancel"), 1);
    EXPECT_EQ(widgettest::countVisibleLabels(window.window(), "Accept"), 1);
    EXPECT_TRUE(deletes.empty()) << "nothing is deleted before the answer";
    // The buttons need their final allocation, because the click is aimed at the centre of one.
    widgettest::waitForLayout(window.window());
    clickCentre(c.accept ? accept : *findByName(window.window(), "binary-negative"));
    EXPECT_TRUE(runUntil([&] { return findByName(window.window(), "binary-positive") == nullptr; })) << "closed";
    // Gives a late callback the chance to arrive. Without it, a deletion wrongly following a
    // cancel could come after the comparison and go unnoticed.
    widgettest::pump();
    EXPECT_EQ(deletes, c.accept ? std::vector<std::string>{id} : std::vector<std::string>{});
  }
}

TEST_F(InventoryCardAndRecipeDialogTest, TheRecipeDialogScalesEachLineByTheOrderedQuantityFromTwoUnitsOn) {
  addIngredient("coffee", "Café", UnitType::kg);
  addIngredient("milk", "Leche", UnitType::l);
  const Product latte = addProduct("latte", "Latte", {{"coffee", 0.25}, {"milk", 0.2}});
  const Product water = addProduct("water", "Agua", {});
  struct Case {
    Product product;
    std::int64_t quantity;
    std::optional<std::string> subtitle;  // none: no subtitle, nor total lines
    std::vector<std::pair<std::string, std::string>> rows;    // ingredient id, quantity text
    std::vector<std::pair<std::string, std::string>> totals;  // ingredient id, total text
  };
  // Totals are the line's quantity times the order: 3 × 0.25 is 0.75 and 12 × 0.25 is 3, written
  // without decimals. 3 × 0.2 is 0.6000000000000001 in a double and must still read 0.6. One unit
  // brings neither subtitle nor totals; an empty recipe ordered twice keeps the subtitle but has
  // no lines to total.
  const std::vector<Case> cases{
      {latte, 1, std::nullopt, {{"coffee", "0.25 kilogram (kg)"}, {"milk", "0.2 liter (L)"}}, {}},
      {latte, 3, "Order total (3x)", {{"coffee", "0.25 kilogram (kg)"}, {"milk", "0.2 liter (L)"}},
       {{"coffee", "Total: 0.75 kilogram (kg)"}, {"milk", "Total: 0.6 liter (L)"}}},
      {latte, 12, "Order total (12x)", {{"coffee", "0.25 kilogram (kg)"}},
       {{"coffee", "Total: 3 kilogram (kg)"}, {"milk", "Total: 2.4 liter (L)"}}},
      {water, 2, "Order total (2x)", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product.name + " ×" + std::to_string(c.quantity));
    TestWindow window(900, 700);
    Gtk::Box screen;
    window.show(screen);
    // Declared before the scope because the spawned coroutine writes to it by reference: locals
    // are destroyed in reverse order, so the scope goes first.
    bool closed = false;
    AsyncScope scope;
    // The task and the flag are passed as parameters instead of captures. Parameters live in the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone once
    // this statement ends.
    scope.spawn([](Task<void> showing, bool& done) -> Task<void> {
      co_await std::move(showing);
      done = true;
    }(showProductRecipeDialog(screen, *container, c.product, c.quantity), closed));
    Gtk::Window& w = window.window();
    // The widget to wait for depends on the case: the empty notice for a recipe without lines,
    // otherwise the coffee row, which every filled case has. It must be shown as well as present
    // before the texts are read.
    ASSERT_TRUE(runUntil([&] {
      return findByName(w, c.rows.empty() ? "product-recipe-dialog-empty" : "product-recipe-dialog-row-coffee") != nullptr &&
             widgettest::isShown(*findByName(w, c.rows.empty() ? "product-recipe-dialog-empty" : "product-recipe-dialog-row-coffee"));
    }));
    EXPECT_EQ(labelTextOf(w, "dialog-title"), "Recipe of " + c.product.name);
    Gtk::Widget* subtitle = findByName(w, "dialog-subtitle");
    // A subtitle that is missing and one that is present but hidden both count as none.
    EXPECT_EQ(subtitle != nullptr && widgettest::isShown(*subtitle), c.subtitle.has_value());
    if (c.subtitle) {
      EXPECT_EQ(labelTextOf(w, "dialog-subtitle"), *c.subtitle);
    }
    for (const auto& [id, text] : c.rows) EXPECT_EQ(labelTextOf(w, "product-recipe-dialog-row-" + id), text) << id;
    for (const auto& [id, text] : c.totals) EXPECT_EQ(labelTextOf(w, "product-recipe-dialog-total-" + id), text) << id;
    if (c.totals.empty()) {
      EXPECT_EQ(findByName(w, "product-recipe-dialog-total-coffee"), nullptr);
      EXPECT_EQ(findByName(w, "product-recipe-dialog-total-milk"), nullptr);
    }
    if (c.rows.empty()) {
      EXPECT_EQ(widgettest::countVisibleLabels(w, "No ingredients"), 1);
    }
    if (c.quantity == 3) {
      widgettest::waitForLayout(w);
      widgettest::saveScreenshot(w, "catalogue_recipe_dialog_order.png");
    }
    widgettest::waitForLayout(w);
    clickCentre(*findByName(w, "dialog-close"));
    // The flag is set only after the awaited task returns, so this also keeps the window and the
    // box alive until the dialog has finished with them.
    EXPECT_TRUE(runUntil([&] { return closed; })) << "the dialog's task ends as it closes";
  }
}

}  // namespace
}  // namespace tarvex
