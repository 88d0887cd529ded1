// SPDX-License-Identifier: MIT
// The catalogue screens of a client terminal in client mode, working through
// the real sync server of another instance: the owner enters a category, two
// ingredients and a product with its two-line recipe, finds the product again
// by its scanned barcode, and the server's database holds exactly those rows.
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_swatches.h"
#include "features/common/theme/component_css.h"
#include "features/ingredients/ingredients_view.h"
#include "features/product_categories/product_categories_view.h"
#include "features/products/products_view.h"
#include "features/support/frame_wait.h"
#include "features/support/served_terminal.h"
#include "features/support/server_device.h"
#include "features/support/widget_harness.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;

// Each test gets two instances in one process: a server and a terminal signed in to it. The
// screens run on the terminal's container, while the checks read the server's database, so a row
// found there has crossed from one to the other. What a screen does reaches the server later, so
// the tests wait with until before reading.
class ClientCatalogueScreensTest : public ::testing::Test {
 protected:
  // The order matters: the server must be running with its administrator before the terminal can
  // sign in at its address with the same name and password. Client mode is set after that first
  // load.
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    server = std::make_unique<widgettest::ServerDevice>();
    server->startAsServerWithAdministrator("Jefe", "clave-1");
    terminal = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
    terminal->signInAndLoad(widgettest::servedAddress(*server), "Jefe", "clave-1");
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
    // The screens speak the language the owner story reads.
    setDefaultLocaleName("en");
  }
  // Runs even when SetUp stopped early, hence the null check. The disconnect is run to its end
  // while the server still exists; only then is the terminal released, and the server after it.
  void TearDown() override {
    if (terminal) testing::runUntilComplete(terminal->holder()->disconnect());
    terminal.reset();
    server.reset();
    clearDefaultLocaleName();
  }

  // The condition is evaluated repeatedly until it holds, so it must be harmless to run more than
  // once. A false result means it never held, which callers turn into a failure.
  bool until(const std::function<bool()>& done) { return widgettest::untilServed(*server, done); }
  std::string onServer(const std::string& sql) { return testing::valueText(server->database(), sql); }
  std::vector<std::string> serverRows(const std::string& table, const std::string& columns) {
    return testing::tableRowsText(server->database(), table, columns);
  }

  // The last layer is the one on top, normally the open dialog. It is looked up anew on each call
  // because layers come and go, and at least one must be present.
  Gtk::Widget* top(TestWindow& window) { return window.overlay().layers().back(); }
  // Goes through focus and key presses, as a user would, so the form reacts to typing. Emptying
  // the entry first makes the text replace what was there, which also lets a waiting condition
  // call this repeatedly.
  void type(TestWindow& window, const std::string& name, const std::string& text) {
    auto* entry = findAs<Gtk::Entry>(*top(window), name);
    ASSERT_NE(entry, nullptr) << name;
    entry->grab_focus();
    entry->set_text("");
    widgettest::typeText(window.window(), text);
  }
  // Searches the whole window, not the top layer, so it also answers correctly once the dialog has
  // gone.
  bool dialogOpen(TestWindow& window, const std::string& name) { return findByName(window.window(), name) != nullptr; }

  // Declared before the terminal, so the folder holding the terminal's files is destroyed after
  // it.
  testing::TemporaryFolder folder;
  std::unique_ptr<widgettest::ServerDevice> server;
  std::unique_ptr<testing::SyncClientTerminal> terminal;
};

TEST_F(ClientCatalogueScreensTest, AnOwnerOnAClientEntersACategoryIngredientsAndAProductWithItsRecipeThenScansIt) {
  // The views and the window are locals of the test, so they are gone before TearDown releases the
  // terminal this container belongs to.
  ProviderContainer& client = *terminal->container;
  TestWindow window(1280, 900);

  // The category, with the icon and colour its name suggests and a colour chosen.
  ProductCategoriesView categories(client);
  window.show(categories);
  clickCentre(*findByName(categories, "product_categories_create"));
  ASSERT_TRUE(until([&] { return dialogOpen(window, "category-form"); }));
  widgettest::waitForLayout(window.window());
  type(window, "category-form-name", "Bebidas");
  clickCentre(*findByName(*top(window), "colour-swatch-3"));
  // Saved once the form shows the colour chosen.
  ASSERT_TRUE(until([&] { return findAs<ColourSwatch>(*top(window), "colour-swatch-3")->selected(); }));
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "category-form-save"));
  ASSERT_TRUE(until([&] { return !dialogOpen(window, "category-form"); }));
  // The form closing does not show that the row has arrived, so the server is polled separately.
  // With exactly one row, the queries below need no WHERE.
  ASSERT_TRUE(until([&] { return onServer("SELECT COUNT(*) FROM product_categories") == "1"; }));
  const std::string categoryId = onServer("SELECT id FROM product_categories");
  EXPECT_EQ(onServer("SELECT name FROM product_categories"), "Bebidas");
  EXPECT_NE(onServer("SELECT icon_code FROM product_categories"), "none");
  EXPECT_NE(onServer("SELECT color_value FROM product_categories"), "none");

  // Two ingredients: milk by the litre, ground coffee by the kilogram.
  IngredientsView ingredients(client);
  window.show(ingredients);
  // The empty notice shows that the screen has settled on having no ingredients before the first
  // one is added.
  ASSERT_TRUE(until([&] { return widgettest::isShown(*findByName(ingredients, "ingredients-empty")); }));
  widgettest::waitForLayout(window.window());
  for (const auto& [name, price, unit] : {std::tuple{"Leche", "0.25", "l"}, std::tuple{"Café molido", "12", "kg"}}) {
    SCOPED_TRACE(name);
    clickCentre(*findByName(ingredients, "ingredients_create"));
    ASSERT_TRUE(until([&] { return dialogOpen(window, "ingredient-form"); }));
    widgettest::waitForLayout(window.window());
    type(window, "ingredient-form-name", name);
    type(window, "ingredient-form-price", price);
    type(window, "ingredient-form-stock", "10");
    type(window, "ingredient-form-stock-min", "1");
    findAs<Gtk::ComboBoxText>(*top(window), "ingredient-form-unit")->set_active_id(unit);
    // Choosing the unit is done directly on the combo box. Focus goes back to an entry so that
    // Return is pressed there and submits the form; no save button is clicked.
    findAs<Gtk::Entry>(*top(window), "ingredient-form-stock-min")->grab_focus();
    widgettest::pressKey(window.window(), GDK_KEY_Return);
    ASSERT_TRUE(until([&] { return !dialogOpen(window, "ingredient-form"); }));
  }
  ASSERT_TRUE(until([&] { return onServer("SELECT COUNT(*) FROM ingredients") == "2"; }));
  const std::string milkId = onServer("SELECT id FROM ingredients WHERE name = 'Leche'");
  const std::string coffeeId = onServer("SELECT id FROM ingredients WHERE name = 'Café molido'");
  EXPECT_EQ(onServer("SELECT unit FROM ingredients WHERE id = '" + coffeeId + "'"), "kg");

  // The product: its category, its barcode and a two-line recipe, costed as it is typed.
  // The scanner's pause between keys on a clock of the test's: a slow machine
  // between two typed keys does not cut the code in two.
  ProductsView products(client, "ProductsRoute", std::make_shared<testing::ManualClock>());
  window.show(products);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(products, "products_create"));
  ASSERT_TRUE(until([&] { return dialogOpen(window, "product-form"); }));
  ASSERT_TRUE(until([&] { return findByName(*top(window), "product-recipe-search") != nullptr; }));
  widgettest::waitForLayout(window.window());
  type(window, "product-form-name", "Café con leche");
  type(window, "product-form-code", "750100200");
  // The category list may not be filled yet. Selecting an id that is not offered does not make it
  // the active one, so the selection is tried again until it reads back.
  ASSERT_TRUE(until([&] {
    auto* category = findAs<Gtk::ComboBoxText>(*top(window), "product-form-category");
    if (category == nullptr) return false;
    category->set_active_id(categoryId);
    return category->get_active_id() == categoryId;
  })) << "the server's category is offered";
  // The whole search is repeated, since the ingredients may arrive after the first attempt. The
  // quantity entry carries the server's id for milk, so finding it proves the right ingredient was
  // added.
  ASSERT_TRUE(until([&] {
    type(window, "product-recipe-search", "lech");
    widgettest::pressKey(window.window(), GDK_KEY_Return);
    return findByName(*top(window), "product-recipe-quantity-" + milkId) != nullptr;
  })) << "the server's ingredients are offered";
  // Capitals without the accent must still find "Café molido". One attempt is enough here, as the
  // milk line has shown that the ingredients are loaded.
  type(window, "product-recipe-search", "CAFE");
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  ASSERT_TRUE(until([&] { return findByName(*top(window), "product-recipe-quantity-" + coffeeId) != nullptr; }));
  type(window, "product-recipe-quantity-" + milkId, "0.2");
  type(window, "product-recipe-quantity-" + coffeeId, "0.02");
  // 0.2 × 0.25 + 0.02 × 12 = 0.29; no sales yet: margin 0.3, so 0.29 / 0.7.
  EXPECT_TRUE(until([&] { return findAs<Gtk::Entry>(*top(window), "product-form-price-buy")->get_text() == "0.29"; }));
  // 0.29 / 0.7 is 0.4142…, shown as 0.41. That rounded figure is also what the row check below
  // expects to be stored.
  EXPECT_TRUE(until([&] { return findAs<Gtk::Entry>(*top(window), "product-form-price-sell")->get_text() == "0.41"; }));
  type(window, "product-form-stock", "20");
  type(window, "product-form-stock-min", "2");
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "product-form-save"));
  // If the form stays open, the failure shows the snackbar's text; it is read only in that case.
  ASSERT_TRUE(until([&] { return !dialogOpen(window, "product-form"); }))
      << widgettest::labelTextOf(window.window(), "snackbar-message");

  // The server holds exactly the rows entered.
  ASSERT_TRUE(until([&] { return onServer("SELECT COUNT(*) FROM products") == "1"; }));
  const std::string productId = onServer("SELECT id FROM products");
  // std::to_string writes six decimals, so the prices are expected as 0.290000 and 0.410000 and
  // the stock as 20.000000, while stock_min is a plain 2. The comparison is on text, so these
  // forms must match.
  EXPECT_EQ(serverRows("products", "name, code, unitary_price_buy, unitary_price_sell, stock, stock_min, category_id, active"),
            std::vector<std::string>{"name='Café con leche'; code='750100200'; unitary_price_buy=" +
                                     std::to_string(0.2 * 0.25 + 0.02 * 12) + "; unitary_price_sell=" +
                                     std::to_string(0.41) + "; stock=" + std::to_string(20.0) +
                                     "; stock_min=2; category_id='" + categoryId + "'; active=1; "});
  // Both recipe lines, whichever the server stored first.
  std::vector<std::string> recipe = serverRows("product_ingredients", "product_id, ingredient_id, quantity");
  std::vector<std::string> entered{
      "product_id='" + productId + "'; ingredient_id='" + coffeeId + "'; quantity=" + std::to_string(0.02) + "; ",
      "product_id='" + productId + "'; ingredient_id='" + milkId + "'; quantity=" + std::to_string(0.2) + "; "};
  // Vectors compare position by position. Both lines begin with the same product id, so the
  // ingredient ids decide the order, and these are known only at run time.
  std::sort(recipe.begin(), recipe.end());
  std::sort(entered.begin(), entered.end());
  EXPECT_EQ(recipe, entered);
  // Saving the product must refer to the existing category and ingredients, not add copies of
  // them.
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM product_categories"), "1");
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM ingredients"), "2");

  // The scanner types the code into the screen: the product's editor opens with its recipe.
  ASSERT_TRUE(until([&] { return findByName(products, "product-tile-" + productId) != nullptr; }))
      << "the new product is listed";
  // The scan arrives as key presses in the window, so the barcode field takes the focus first.
  findByName(products, "products-barcode")->grab_focus();
  widgettest::scanCode(window.window(), "750100200");
  ASSERT_TRUE(until([&] { return dialogOpen(window, "product-form"); }));
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(findAs<Gtk::Entry>(*top(window), "product-form-name")->get_text(), "Café con leche");
  // The recipe lines are waited for because they may appear after the form has opened.
  EXPECT_TRUE(until([&] {
    return findByName(*top(window), "product-recipe-line-" + milkId) != nullptr &&
           findByName(*top(window), "product-recipe-line-" + coffeeId) != nullptr;
  })) << "the recipe came along";
  widgettest::saveScreenshot(window.window(), "catalogue_client_product_found_by_barcode.png");
  // The editor was opened but not saved, so the count must still be one.
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM products"), "1") << "finding it wrote nothing";
}

}  // namespace
}  // namespace tarvex
