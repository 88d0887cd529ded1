// SPDX-License-Identifier: MIT
// The catalogue screens in real windows over a real database file, driven as
// a shop owner would in the first hour: a category, an ingredient with a
// picture, a product with a recipe, a barcode and a picture, found again by
// its scanned barcode, repriced and deactivated.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/switch.h>

#include <filesystem>
#include <future>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/session/database_session.h"
#include "data/providers/database_providers.h"
#include "features/common/color/colour_swatches.h"
#include "features/common/images/entity_images.h"
#include "features/common/images/image_picker.h"
#include "features/common/platform/native_file_chooser.h"
#include "features/common/theme/component_css.h"
#include "features/ingredients/ingredients_view.h"
#include "features/ingredients/upsert_ingredient_view.h"
#include "features/products/upsert_product_view.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "presentation/ingredients/ingredients_search.h"
#include "features/product_categories/product_categories_view.h"
#include "features/products/products_view.h"
#include "features/common/inventory/item_inventory_details_view.h"
#include "features/fixed_expenses/fixed_expenses_view.h"
#include "presentation/formatting/currency_formatter.h"
#include "features/stocks/stocks_view.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/loading_wait.h"
#include "features/support/widget_harness.h"
#include "support/main_loop_runner.h"
#include "support/monthly_fixed_expenses.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"
#include "support/test_pictures.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::countVisibleByName;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;
using widgettest::spinnerShown;

// Takes the catalogue screens through whole tasks by clicks, typed keys and scanned codes, then
// reads the rows back through the DAOs to see what was stored. The fixture gives the views a
// container whose database, user folders and file chooser are replaced, so a picture is picked
// without a native dialog: this chooser answers at once with the paths it was given. Dialogs open
// as the overlay's last layer, which is where top() and type() look for fields. Saves and
// refreshes are asynchronous, so tests poll with runUntil before they compare.
class CataloguePictureChooser : public FileChooser {
 public:
  // Not used up by a call: the same paths are returned each time, so one picture serves both the
  // ingredient and the product. An empty list makes openFile return no path.
  std::vector<fs::path> next;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override {
    return readyTask(next.empty() ? std::optional<fs::path>() : std::optional(next.front()));
  }
  Task<std::vector<fs::path>> openFiles(OpenFileRequest) override { return readyTask(next); }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override { return readyTask(std::optional<fs::path>()); }
};

class CatalogueScreensTest : public ::testing::Test {
 protected:
  // The locale is set before the container and the views are made, because expected texts such as
  // the recipe dialog's title are in English.
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = (folder.path() / "support").string()}),
        fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(chooser))});
    // The fixture and the container share one chooser object, so paths set after the override
    // still reach the image pickers.
    chooser->next = {testing::writeTestFile(folder.path() / "picture.png",
                                            testing::testPictureBytes({.width = 64, .height = 48}))};
  }
  // The views are locals of the test body and are gone by now, so the container can be dropped.
  // The database closes after it, and the default locale name is cleared because it was set
  // outside the fixture.
  void TearDown() override {
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // Needs at least one layer. With no dialog open it is some other layer, so tests wait for
  // dialogOpen() first.
  Gtk::Widget* top(TestWindow& window) { return window.overlay().layers().back(); }
  // Looks only in the top layer, so the field's dialog has to be the last one opened. A failed
  // ASSERT ends this helper but not the test.
  void type(TestWindow& window, const std::string& name, const std::string& text) {
    auto* entry = findAs<Gtk::Entry>(*top(window), name);
    ASSERT_NE(entry, nullptr) << name;
    entry->grab_focus();
    // Typing replaces what the field held. Without this, a second value would be added to the
    // first, and 255 letters after 256 would make 511.
    entry->set_text("");
    widgettest::typeText(window.window(), text);
    // What the typing changed (a field's message) is laid out before the next
    // field takes the focus and the form scrolls to it, as a user sees it first.
    widgettest::waitForLayout(window.window());
  }
  // Searches the whole window, not the top layer, so it still finds a form that a snackbar lies
  // over.
  bool dialogOpen(TestWindow& window, const std::string& name) { return findByName(window.window(), name) != nullptr; }
  std::vector<Product> products() { return testing::runUntilComplete(database->productsDao().getAllProducts()); }
  // Empty when no snackbar is up. Tests print it in failure messages to show what the window said
  // instead.
  std::string snackbarText(TestWindow& window) {
    auto* label = dynamic_cast<Gtk::Label*>(findByName(window.window(), "snackbar-message"));
    return label != nullptr ? std::string(label->get_text()) : std::string();
  }
  /// The database's one worker kept busy until release(): a save started meanwhile waits.
  struct HeldDatabase {
    explicit HeldDatabase(AppDatabase& db) {
      // A shared future can be copied into the job's lambda, which a plain future cannot.
      std::shared_future<void> released = release_.get_future().share();
      // The job and the flag are parameters and not captures: parameters live in the coroutine's
      // frame, while the lambda itself is a temporary that is gone after this statement.
      scope_.spawn([](Task<void> job, bool& done) -> Task<void> {
        co_await std::move(job);
        done = true;
      }(db.run({}, [released](DatabaseSession&) { released.wait(); }), done));
    }
    // May be called once only, since a second set_value on the promise throws. It returns after
    // the blocking job has ended, so the worker is free for the waiting save.
    void release() {
      release_.set_value();
      runUntil([this] { return done; });
    }
    // Set on completion of the blocking job, and declared before the scope, so it outlives the
    // coroutine that holds a reference to it.
    bool done = false;

   private:
    std::promise<void> release_;
    AsyncScope scope_;
  };
  /// Two presses at once, before the first one's save has begun, then one
  /// more on the busy button: the save waits on the held database meanwhile.
  void pressTwiceWhileHeld(TestWindow& window, const std::string& button) {
    // The database is blocked before the first press, so the save cannot finish while the busy
    // state is being looked at.
    HeldDatabase held(*database);
    auto* save = findAs<Gtk::Button>(*top(window), button);
    ASSERT_NE(save, nullptr) << button;
    // clicked() emits the signal directly and no main loop runs between the two calls, so the
    // second arrives before the button can have turned insensitive.
    save->clicked();
    save->clicked();
    // The button is found again on each pass, in case the form replaces it while it becomes busy.
    EXPECT_TRUE(runUntil([&] {
      auto* shown = findByName(*top(window), button);
      return shown != nullptr && !shown->is_sensitive();
    })) << button << " is busy while saving";
    // A pointer click this time, on a button that is now insensitive, which must not start another
    // save. The callers count the stored rows afterwards.
    clickCentre(*findByName(*top(window), button));
    held.release();
  }

  // Comes before the database, whose path is built from it, and is therefore destroyed after it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::shared_ptr<CataloguePictureChooser> chooser = std::make_shared<CataloguePictureChooser>();
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CatalogueScreensTest, AnOwnerEntersACategoryAnIngredientAndAProductWithItsRecipeThenFindsItByItsBarcode) {
  TestWindow window(1280, 900);

  // A category: the icon and colour its name suggests, stored with it.
  ProductCategoriesView categoriesView(*container);
  IngredientsView ingredients(*container);
  {
    ProductCategoriesView& categories = categoriesView;
    window.show(categories);
    clickCentre(*findByName(categories, "product_categories_create"));
    ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "category-form"); }));
    widgettest::waitForLayout(window.window());
    type(window, "category-form-name", "Bebidas");
    clickCentre(*findByName(*top(window), "colour-swatch-3"));
    // Saved once the form shows the colour chosen.
    ASSERT_TRUE(runUntil([&] { return findAs<ColourSwatch>(*top(window), "colour-swatch-3")->selected(); }));
    widgettest::waitForLayout(window.window());
    clickCentre(*findByName(*top(window), "category-form-save"));
    ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "category-form"); }));
    // The dialog closes before the list has necessarily been read again, so the summary is polled
    // until it counts the new category.
    ASSERT_TRUE(runUntil([&] { return findByName(categories, "product-categories-top-0") == nullptr &&
                                      findAs<Gtk::Label>(categories, "product-categories-summary-count")->get_text() == "1"; }));
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "catalogue_categories.png");
  }
  const auto categories = testing::runUntilComplete(database->productCategoriesDao().getAllCategories());
  ASSERT_EQ(categories.size(), 1u);
  // The test never picked an icon, so a value here was supplied by the form.
  EXPECT_TRUE(categories[0].iconCode.has_value());
  EXPECT_TRUE(categories[0].colorValue.has_value());

  // Two ingredients, the first in kg with a picture.
  {
    window.show(ingredients);
    // The empty state appears only after the first reads have ended. The two loading flags in the
    // message tell which read is stuck if it does not.
    ASSERT_TRUE(runUntil([&] { return widgettest::isShown(*findByName(ingredients, "ingredients-empty")); }))
        << container->read(ingredientsSearchProvider(ingredients.instanceId())).isLoading() << " "
        << container->read(ingredientCatalogueProvider).isLoading();
    widgettest::waitForLayout(window.window());
    // The two units differ so that the price title can be seen to follow the unit, and so that the
    // recipe later mixes litres and kilograms.
    for (const auto& [name, price, unit] : {std::tuple{"Leche", "0.25", "l"}, std::tuple{"Café molido", "12", "kg"}}) {
      clickCentre(*findByName(ingredients, "ingredients_create"));
      ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "ingredient-form"); }));
      widgettest::waitForLayout(window.window());
      type(window, "ingredient-form-name", name);
      type(window, "ingredient-form-price", price);
      type(window, "ingredient-form-stock", "10");
      type(window, "ingredient-form-stock-min", "1");
      // Chosen by id, not by the translated text. The title above the price must change with it.
      findAs<Gtk::ComboBoxText>(*top(window), "ingredient-form-unit")->set_active_id(unit);
      EXPECT_EQ(findAs<Gtk::Label>(*top(window), "ingredient-form-price-title")->get_text(),
                std::string("Precio por ") + (std::string(unit) == "kg" ? "kilogram (kg)" : "liter (L)"));
      if (std::string(unit) == "kg") {
        // The picker lies below the dialog's fold: its add action as its click runs it.
        findAs<ImagePicker>(*top(window), "ingredient-form-images")->pickImages();
        // The result is kept in a variable so that the assertion can report the snackbar's text
        // and the number of layers at the time of failure.
        const bool shown = runUntil([&] { return findByName(*top(window), "image-tile-picture") != nullptr; });
        ASSERT_TRUE(shown) << widgettest::labelTextOf(window.window(), "snackbar-message") << " / layers "
                           << window.overlay().layers().size();
        widgettest::waitForLayout(window.window());
        widgettest::saveScreenshot(window.window(), "catalogue_ingredient_editor.png");
      }
      // Enter in the last field saves.
      findAs<Gtk::Entry>(*top(window), "ingredient-form-stock-min")->grab_focus();
      widgettest::pressKey(window.window(), GDK_KEY_Return);
      ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "ingredient-form"); })) << name;
    }
    ASSERT_TRUE(runUntil([&] { return testing::runUntilComplete(database->ingredientsDao().getAll()).size() == 2; }));
  }
  const auto stored = testing::runUntilComplete(database->ingredientsDao().getAll());
  // The order of getAll() is not relied on: the coffee is found by its name, and the milk below by
  // being the other row.
  const Ingredient& coffee = stored[0].name == "Café molido" ? stored[0] : stored[1];
  EXPECT_EQ(coffee.unit, UnitType::kg);
  ASSERT_TRUE(coffee.images.has_value());
  EXPECT_EQ(coffee.images->size(), 1u);

  // The product: a two-line recipe, its production cost and suggested price.
  // The scanner's pause between keys runs on a clock of the test's: a slow
  // machine between two typed keys does not cut the scanned code in two.
  ProductsView view(*container, "ProductsRoute", std::make_shared<testing::ManualClock>());
  window.show(view);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(view, "products_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  // The recipe search may appear later than the dialog itself, so it has its own wait.
  ASSERT_TRUE(runUntil([&] { return findByName(*top(window), "product-recipe-search") != nullptr; }));
  widgettest::waitForLayout(window.window());
  type(window, "product-form-name", "Café con leche");
  type(window, "product-form-code", "750100200");
  findAs<Gtk::ComboBoxText>(*top(window), "product-form-category")->set_active_id(categories[0].id);
  // A part of a word and a spelling without case or accent both have to match: "lech" finds Leche
  // and "CAFE" finds Café molido. Enter adds the match as a recipe line.
  for (const char* ingredient : {"lech", "CAFE"}) {
    type(window, "product-recipe-search", ingredient);
    widgettest::pressKey(window.window(), GDK_KEY_Return);
  }
  ASSERT_TRUE(runUntil([&] { return findByName(*top(window), "product-recipe-quantity-" + coffee.id) != nullptr; }));
  // With a recipe, the buying price is a calculated production cost, and its title has to say so.
  EXPECT_EQ(findAs<Gtk::Label>(*top(window), "product-form-price-buy-title")->get_text(),
            std::string(currentL10n()->sCostoDeProduccion()));
  const std::string milkId = stored[0].id == coffee.id ? stored[1].id : stored[0].id;
  type(window, "product-recipe-quantity-" + milkId, "0.2");
  type(window, "product-recipe-quantity-" + coffee.id, "0.02");
  // 0.2 × 0.25 + 0.02 × 12 = 0.29; no sales yet: margin 0.3, so 0.29 / 0.7.
  EXPECT_TRUE(runUntil([&] { return findAs<Gtk::Entry>(*top(window), "product-form-price-buy")->get_text() == "0.29"; }));
  // 0.29 / 0.7 is 0.4142..., which the field holds as 0.41.
  EXPECT_TRUE(runUntil([&] { return findAs<Gtk::Entry>(*top(window), "product-form-price-sell")->get_text() == "0.41"; }));
  type(window, "product-form-stock", "20");
  type(window, "product-form-stock-min", "2");
  // Called directly, as for the ingredient, and answered by the same chooser with the same
  // picture.
  findAs<ImagePicker>(*top(window), "product-form-images")->pickImages();
  ASSERT_TRUE(runUntil([&] { return findByName(*top(window), "image-tile-picture") != nullptr; }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_product_editor.png");
  clickCentre(*findByName(*top(window), "product-form-save"));
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "product-form"); }));
  ASSERT_EQ(products().size(), 1u);
  // A copy, because products() returns a temporary vector and a reference into it would dangle.
  const Product latte = products()[0];
  EXPECT_EQ(latte.code, "750100200");
  EXPECT_EQ(latte.categoryId, categories[0].id);
  // The cost is compared as the full sum, the selling price as the two-decimal value the field
  // showed, so 0.41 is stored and not 0.4142...
  EXPECT_DOUBLE_EQ(latte.unitaryPriceBuy, 0.2 * 0.25 + 0.02 * 12);
  EXPECT_DOUBLE_EQ(latte.unitaryPriceSell, 0.41);
  EXPECT_EQ(testing::runUntilComplete(database->productsDao().getIngredientsForProduct(latte.id)).size(), 2u);
  ASSERT_TRUE(latte.images.has_value());
  // Its tile shows its picture, loaded by the tile as it is made.
  ASSERT_TRUE(runUntil([&] {
    auto* picture = findAs<EntityImage>(view, "product-tile-picture-" + latte.id);
    return picture != nullptr && picture->showsPicture();
  }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_products_view.png");

  // The tile's recipe button lists what goes into one unit.
  clickCentre(*findByName(view, "product-tile-recipe-" + latte.id));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "product-recipe-dialog-row-" + coffee.id) != nullptr; }));
  // The dialog spells the unit out, while the details view further down writes the same quantity
  // as 0.02 kg.
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "product-recipe-dialog-row-" + coffee.id), "0.02 kilogram (kg)");
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "dialog-title"), "Recipe of Café con leche");
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(window.window(), "dialog-close"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "product-recipe-dialog") == nullptr; }));

  // The scanner types the code into the screen: the product's editor opens.
  findByName(view, "products-barcode")->grab_focus();
  widgettest::scanCode(window.window(), "750100200");
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(findAs<Gtk::Entry>(*top(window), "product-form-name")->get_text(), "Café con leche");
  // The recipe must be loaded with the product, because saving from this editor has to keep both
  // lines, as the count after the save checks.
  EXPECT_TRUE(findByName(*top(window), "product-recipe-line-" + coffee.id) != nullptr) << "the recipe came along";
  findAs<Gtk::Switch>(*top(window), "product-form-active")->set_active(false);
  type(window, "product-form-price-sell", "1.5");
  widgettest::pressKey(window.window(), GDK_KEY_Return);  // Enter in a field saves
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "product-form"); }));

  // Still one row: saving an opened product changes it and does not insert another.
  ASSERT_EQ(products().size(), 1u) << "exactly the rows entered";
  EXPECT_DOUBLE_EQ(products()[0].unitaryPriceSell, 1.5);
  EXPECT_FALSE(products()[0].active);
  // Repricing and deactivating must not drop recipe lines or add ingredients and categories.
  EXPECT_EQ(testing::runUntilComplete(database->productsDao().getIngredientsForProduct(latte.id)).size(), 2u);
  EXPECT_EQ(testing::runUntilComplete(database->ingredientsDao().getAll()).size(), 2u);
  EXPECT_EQ(testing::runUntilComplete(database->productCategoriesDao().getAllCategories()).size(), 1u);

  // The details of the product: the cost labelled as such and the recipe lines.
  ProductViewModel details = ProductViewModel::fromEntity(products()[0]);
  details.ingredients = std::vector<ProductIngredientsModel>{
      ProductIngredientsModel::fromProductIngredient(coffee, 0.02)};
  ItemInventoryDetailsView detailsView(*container, details);
  window.show(detailsView);
  EXPECT_EQ(findAs<Gtk::Label>(detailsView, "item-details-code")->get_text(), "750100200");
  EXPECT_EQ(findAs<Gtk::Label>(detailsView, "item-details-recipe-" + coffee.id)->get_text(), "0.02 kg");
  // A whole quantity is shown without decimals, although stock is a floating-point value.
  EXPECT_EQ(findAs<Gtk::Label>(detailsView, "item-details-stock")->get_text(), "20");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_item_details.png");
  // From the details, the same recipe dialog, with the ingredients' units named.
  clickCentre(*findByName(detailsView, "item-details-recipe-open"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "product-recipe-dialog-row-" + coffee.id) != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(window.window(), "product-recipe-dialog-row-" + coffee.id), "0.02 kilogram (kg)");
  // The model given to the view had no milk, so this row shows that the dialog gets the full
  // recipe for itself.
  EXPECT_NE(findByName(window.window(), "product-recipe-dialog-row-" + milkId), nullptr);
}

TEST_F(CatalogueScreensTest, ANameOverItsColumnsLimitShowsTheFieldsMessageAndIsNotStored) {
  TestWindow window(1280, 900);
  // The expected messages come from the same localisation as the fields, with 255 for a product's
  // name and 100 for a category's.
  const std::string limit255 = currentL10n()->validationMaxLength(255);
  const std::string limit100 = currentL10n()->validationMaxLength(100);

  // A product: the name field says its limit, saving stores nothing.
  ProductsView view(*container);
  window.show(view);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(view, "products_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  widgettest::waitForLayout(window.window());
  // One letter over the limit, the smallest name that has to be refused.
  type(window, "product-form-name", std::string(256, 'a'));
  type(window, "product-form-price-buy", "1");
  type(window, "product-form-price-sell", "2");
  // An empty stock fails its minimum: only the name may stand in the way.
  type(window, "product-form-stock", "0");
  type(window, "product-form-stock-min", "0");
  widgettest::waitForLayout(window.window());
  // The message is there before saving is tried, and exactly once.
  EXPECT_EQ(widgettest::countVisibleLabels(*top(window), limit255), 1);
  clickCentre(*findByName(*top(window), "product-form-save"));
  widgettest::waitForLayout(window.window());
  EXPECT_TRUE(dialogOpen(window, "product-form"));
  // The refusal belongs to the field. A snackbar would mean that the save had gone ahead and
  // failed elsewhere.
  EXPECT_EQ(countVisibleByName(window.window(), "snackbar-card"), 0) << "no unexpected error";
  EXPECT_TRUE(products().empty());
  widgettest::saveScreenshot(window.window(), "catalogue_product_name_too_long.png");
  // One letter less fits and is stored.
  type(window, "product-form-name", std::string(255, 'a'));
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(widgettest::countVisibleLabels(*top(window), limit255), 0);
  clickCentre(*findByName(*top(window), "product-form-save"));
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "product-form"); }));
  ASSERT_EQ(products().size(), 1u);
  // Its name in the list breaks between letters: the list, and the window,
  // keep their width (the category list's create button was off the screen).
  widgettest::waitForLayout(window.window());
  // A name of 255 letters without a space offers no word break, so it would widen the window if it
  // could not be broken inside.
  EXPECT_EQ(window.window().get_allocated_width(), 1280);

  // A category's name takes 100.
  ProductCategoriesView categories(*container);
  window.show(categories);
  clickCentre(*findByName(categories, "product_categories_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "category-form"); }));
  widgettest::waitForLayout(window.window());
  type(window, "category-form-name", std::string(101, 'c'));
  clickCentre(*findByName(*top(window), "category-form-save"));
  widgettest::waitForLayout(window.window());
  // Checked after the press on save, which must leave the dialog open and the table empty.
  EXPECT_EQ(widgettest::countVisibleLabels(*top(window), limit100), 1);
  EXPECT_TRUE(dialogOpen(window, "category-form"));
  EXPECT_EQ(countVisibleByName(window.window(), "snackbar-card"), 0);
  EXPECT_TRUE(testing::runUntilComplete(database->productCategoriesDao().getAllCategories()).empty());
}

TEST_F(CatalogueScreensTest, TheEditorsPricesFollowTheBaseCurrencyAndOfferTheirEquivalentsWhileTheyAreOpen) {
  TestWindow window(1280, 900);
  // Replaces the whole currencies table with one base currency. The table is named in run(), and
  // the editor that is already open has to follow the change.
  const auto baseIs = [&](const std::string& symbol) {
    testing::runUntilComplete(database->run({"currencies"}, [symbol](DatabaseSession& session) {
      session.execute("DELETE FROM currencies");
      session.execute("INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) "
                      "VALUES ('base', 'XXB', 'Base', 1.0, '" + symbol + "', 1)");
    }));
  };
  // The symbol is a label of its own, named after the field with "-prefix" added.
  const auto prefixOf = [&](const std::string& field) { return widgettest::labelTextOf(*top(window), field + "-prefix"); };
  ProductsView products(*container);
  window.show(products);
  clickCentre(widgettest::waitUntilShown(products, "products_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  // Done after the dialog has opened, so the symbol can only arrive as an update to a live form.
  baseIs("€");
  EXPECT_TRUE(runUntil([&] { return prefixOf("product-form-price-sell") == "€"; })) << prefixOf("product-form-price-sell");
  EXPECT_EQ(prefixOf("product-form-price-buy"), "€");
  // A second change in the same open editor shows that it keeps following the currency.
  baseIs("S/");
  EXPECT_TRUE(runUntil([&] { return prefixOf("product-form-price-buy") == "S/"; })) << "not read once";

  // The equivalents: offered once another currency exists, with the field's amount.
  const auto offered = [&](const std::string& button) {
    Gtk::Widget* widget = findByName(*top(window), button);
    return widget != nullptr && widgettest::isShown(*widget);
  };
  EXPECT_TRUE(runUntil([&] { return !offered("product-form-price-sell-currency"); })) << "the base currency alone";
  // A rate of 2.0 makes the expected equivalent easy to tell from the amount itself.
  testing::runUntilComplete(database->run({"currencies"}, [](DatabaseSession& session) {
    session.execute("INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) "
                    "VALUES ('half', 'XXH', 'Half', 2.0, 'H', 0)");
  }));
  ASSERT_TRUE(runUntil([&] { return offered("product-form-price-sell-currency"); }));
  EXPECT_TRUE(offered("product-form-price-buy-currency"));
  // The buttons just shown are laid out before the hand goes to the field beside them.
  widgettest::waitForLayout(window.window());
  type(window, "product-form-price-sell", "10");
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(*top(window), "product-form-price-sell-currency"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "currency-row-XXH") != nullptr; }));
  // The amount is divided by the rate: 10 / 2.0 gives 5, shown with two decimals.
  EXPECT_EQ(widgettest::labelTextOf(*findByName(window.window(), "currency-row-XXH"), "currency-row-amount"), "5.00");
  // The card fades and grows in on the real clock: the picture waits for it to be whole.
  EXPECT_TRUE(runUntil([&] {
    Gtk::Widget* popover = findByName(window.window(), "currency-popover");
    return popover != nullptr && popover->get_opacity() >= 1.0;
  }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_product_price_equivalents.png");
}

// The fixed-expenses screen's total and the product editor's suggested price
// read one monthly figure of the same fixed expenses: 1,007.50 a month on
// both screens.
TEST_F(CatalogueScreensTest, TheFixedExpensesTotalIsTheMonthlyCostTheProductEditorPricesWith) {
  // The working turn inserted below names this user as its opener, so the user goes in first.
  testing::runUntilComplete(database->run({"users"}, [](DatabaseSession& session) {
    session.execute("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')");
  }));
  testing::addFourFixedExpenses(*database);
  // The last 30 days: one sale of 10 whose goods cost 5, a margin of one half.
  const std::string yesterday = std::to_string(DateTime::now().secondsSinceEpoch() - 86400);
  const TableSet written{"working_turns", "products", "sales", "sale_items"};
  // Rows go in before the rows that refer to them: the turn and the product, then the sale, then
  // its item. Capturing by reference is possible because the job is run to its end in this
  // statement.
  testing::runUntilComplete(database->run(written, [&](DatabaseSession& session) {
    session.execute("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) "
                    "VALUES ('t', 'ana', 0, 0.0)");
    session.execute("INSERT INTO products (id, name, unitary_price_buy, stock) VALUES ('beans', 'Grano', 5.0, 0)");
    // Sold at 10 with goods bought at 5, the margin is (10 - 5) / 10 = 0.5.
    session.execute("INSERT INTO sales (id, subtotal, total, payment_method, amount_paid, change, working_turn_id, "
                    "created_at) VALUES ('s', 10.0, 10.0, 'cash', 10.0, 0.0, 't', " + yesterday + ")");
    session.execute("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) "
                    "VALUES ('si', 's', 'beans', 1, 10.0, 10.0)");
  }));

  TestWindow window(1280, 900);
  FixedExpensesView fixedExpenses(*container);
  window.show(fixedExpenses);
  const std::string monthly = CurrencyFormatter::formatPrice(testing::kFourFixedExpensesMonthly);
  // Only the end of the tile's text is compared, so anything in front of the amount does not
  // matter. The tile may not exist yet on the first passes.
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* total = findByName(fixedExpenses, "fixed-expenses-kpi-total");
    return total != nullptr && widgettest::labelTextOf(*total, "kpi-tile-value").ends_with(monthly);
  })) << "the fixed-expenses screen's total";

  ProductsView products(*container);
  window.show(products);
  clickCentre(widgettest::waitUntilShown(products, "products_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  widgettest::waitForLayout(window.window());
  // (2 + 1,007.50 over the one sale) / (1 - 0.5)
  type(window, "product-form-price-buy", "2");
  EXPECT_TRUE(runUntil([&] {
    // The whole month's 1,007.50 falls on the single sale: 2 + 1,007.50 = 1,009.50, divided by 0.5
    // is 2019, written without decimals.
    return findAs<Gtk::Entry>(*top(window), "product-form-price-sell")->get_text() == "2019";
  })) << findAs<Gtk::Entry>(*top(window), "product-form-price-sell")->get_text();
}

TEST_F(CatalogueScreensTest, SavesLookBusyAndStoreOnceAndASaveOfWhatWasDeletedMeanwhileSaysSo) {
  widgettest::SnackbarTestClock snackbars;
  TestWindow window(1280, 900);
  // A category and an ingredient, each pressed twice while the database is busy: one row each.
  ProductCategoriesView categories(*container);
  window.show(categories);
  clickCentre(*findByName(categories, "product_categories_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "category-form"); }));
  widgettest::waitForLayout(window.window());
  type(window, "category-form-name", "Postres");
  // Three presses in all, two of them before the button looks busy, and one category is expected.
  pressTwiceWhileHeld(window, "category-form-save");
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "category-form"); }));
  EXPECT_EQ(testing::runUntilComplete(database->productCategoriesDao().getAllCategories()).size(), 1u);

  IngredientsView ingredients(*container);
  window.show(ingredients);
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(ingredients, "ingredients_create"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "ingredient-form"); }));
  widgettest::waitForLayout(window.window());
  type(window, "ingredient-form-name", "Harina");
  type(window, "ingredient-form-price", "1.2");
  type(window, "ingredient-form-stock", "5");
  type(window, "ingredient-form-stock-min", "1");
  findAs<Gtk::ComboBoxText>(*top(window), "ingredient-form-unit")->set_active_id("kg");
  // The same presses on another form, which has its own save button to keep from saving twice.
  pressTwiceWhileHeld(window, "ingredient-form-save");
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "ingredient-form"); }));
  // This copy opens the editor next, and its id is used to delete the row underneath it.
  const std::vector<Ingredient> stored = testing::runUntilComplete(database->ingredientsDao().getAll());
  ASSERT_EQ(stored.size(), 1u);

  // Its editor open here, the ingredient deleted elsewhere: the save says so and the editor stays.
  showUpsertIngredientView(ingredients, *container, UpsertIngredientParam::fromIngredient(stored[0]));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "ingredient-form"); }));
  widgettest::waitForLayout(window.window());
  // Deleted straight through the DAO, so the open form is not told by its own screen and still
  // holds the old values.
  testing::runUntilComplete(database->ingredientsDao().deleteById(stored[0].id));
  clickCentre(*findByName(*top(window), "ingredient-form-save"));
  // At least one label is enough, since only the presence of the message matters here. A failure
  // prints the snackbar that was shown instead.
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(window.window(), std::string(currentL10n()->sItemEliminado())) > 0; }))
      << snackbarText(window);
  EXPECT_TRUE(dialogOpen(window, "ingredient-form"));
  // The first snackbar of the window lies over the editor, so the editor is looked up by name.
  Gtk::Widget* save = findByName(window.window(), "ingredient-form-save");
  ASSERT_NE(save, nullptr);
  // The failed save has to end the busy state, otherwise the form could be neither saved nor
  // corrected.
  EXPECT_TRUE(save->is_sensitive()) << "the form stays usable";
  clickCentre(*findByName(window.window(), "ingredient-form-cancel"));
  ASSERT_TRUE(runUntil([&] { return !dialogOpen(window, "ingredient-form"); }));

  // The same for a product.
  testing::runUntilComplete(database->products().insert(
      ProductsCompanion::insert("Pan dulce", {.id = std::string("bun"), .unitaryPriceSell = 1.5, .stock = 4.0})));
  ProductsView view(*container);
  window.show(view);
  // The editor is opened by id, and the call is run to its end so that the product is read before
  // it is deleted below.
  testing::runUntilComplete(showUpsertProductViewFor(view, *container, "bun"));
  ASSERT_TRUE(runUntil([&] { return dialogOpen(window, "product-form"); }));
  widgettest::waitForLayout(window.window());
  // The product goes away while its editor is open, as the ingredient did.
  testing::runUntilComplete(database->productsDao().deleteProduct("bun"));
  clickCentre(*findByName(*top(window), "product-form-save"));
  EXPECT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(window.window(), std::string(currentL10n()->sProductoEliminado())) > 0; }))
      << snackbarText(window);
  EXPECT_TRUE(dialogOpen(window, "product-form"));
  // The snackbar is brought to its final place before the screenshot, so the picture does not
  // depend on the moment it is taken.
  widgettest::settleSnackbarLayout();
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_product_deleted_meanwhile.png");
  // Saving a deleted product must not insert it again from the values still in the form.
  EXPECT_TRUE(products().empty()) << "nothing was written back";
}

TEST_F(CatalogueScreensTest, TheHubOpensOnProductsAndShowsTheChosenTabAtBothWidths) {
  TestWindow window(1280, 800);
  // A plain pointer for the route builder to capture. The container outlives the hub, which is a
  // local of this test, and is reset only in TearDown.
  ProviderContainer* owner = container.get();
  // The rail's chevron turns on this clock: the narrow screenshot shows it turned.
  auto railClock = std::make_shared<testing::ManualClock>();
  ShellHooks hooks;
  hooks.clock = railClock;
  // The hub asks this function for a widget by route name. Only the two catalogue routes get real
  // screens, and the others get a label with the route's name, so their pages need no further
  // set-up.
  StocksView hub(
      *container,
      [owner](const std::string& route) -> std::unique_ptr<Gtk::Widget> {
        if (route == "ProductsRoute") return std::make_unique<ProductsView>(*owner);
        if (route == "IngredientsRoute") return std::make_unique<IngredientsView>(*owner);
        return std::make_unique<Gtk::Label>(route);
      },
      hooks);
  window.show(hub);
  EXPECT_EQ(hub.activeIndex(), 0);
  ASSERT_TRUE(runUntil([&] { return findByName(hub, "products-view") != nullptr; }));
  // The view exists before its data has arrived, so the screenshot waits until no spinner is left.
  ASSERT_TRUE(runUntil([&] { return !spinnerShown(hub); })) << "the products and categories are read";
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_hub_wide.png");
  // Index 1 is the ingredients tab, whose view has to appear after this call.
  hub.showTab(1);
  ASSERT_TRUE(runUntil([&] { return findByName(hub, "ingredients-view") != nullptr; }));
  // Resized with the ingredients open, so the narrow picture also shows that the chosen tab
  // survives the change of width.
  window.resize(560, 800);
  ASSERT_TRUE(runUntil([&] { return !spinnerShown(hub); })) << "the ingredients are read";
  widgettest::waitForLayout(window.window());
  railClock->advance(std::chrono::seconds(1));  // the collapse's turn ends
  // Laid out once more, because moving the clock changes what the rail draws.
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "catalogue_hub_narrow.png");
}

}  // namespace
}  // namespace tarvex
