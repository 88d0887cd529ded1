// SPDX-License-Identifier: MIT
// The product search block, its category navigator and the keyboard-scanner
// listener in real windows over a real database file, driven as a user would.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/products_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "core/platform/file_chooser.h"
#include "features/common/barcode/barcode_keyboard_listener.h"
#include "features/common/theme/component_css.h"
#include "features/product_search/product_category_navigator.h"
#include "features/product_search/product_search_result.h"
#include "features/product_search/products_search.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/product_search/products_search_providers.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"
#include "printing/document_readers.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// The save dialog, answering with one place.
class ProductsSearchExportSaver : public FileChooser {
 public:
  // Left unset, it is handed back as an empty optional, which stands for a dialog closed without a
  // choice. saveFile reads it at the moment of the call, so a test may set it long after the
  // container was built.
  std::optional<std::filesystem::path> answer;
  std::vector<std::string> suggested;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  // The suggested name is noted before the answer is given, and the task is already complete when
  // it is returned, so no real dialog has to be driven.
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) override {
    suggested.push_back(request.suggestedName);
    return readyTask(answer);
  }
};

class ProductsSearchScreenTest : public ::testing::Test {
 protected:
  // The database member already exists when this runs, because members are built with the fixture.
  // The locale is set before anything asks currentL10n() for a text, since the tests compare with
  // Spanish words such as "Crear producto" and "Sí".
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // Two providers are replaced: the database by the one in the temporary folder and the file
    // chooser by the saver, which the fixture also keeps a pointer to so that a test can set its
    // answer.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{databaseProvider.overrideWithValue(database),
                              fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))});
    addCategory("drinks", "Bebidas", IconCodes::localBar, 0xFF6D4C41);
    addCategory("bakery", "Panadería", std::nullopt, std::nullopt);
    // The counts in the tests rest on these six rows: p1, p2 and p3 are drinks, p4 and p6 are
    // bakery, and p5 has neither category nor code. Stock lies below its minimum for p2 (2 of 5)
    // and p6 (0 of 3) and above it for the other four.
    addProduct("p1", "Café con leche", "CAFE-01", "drinks", 12, 5);
    addProduct("p2", "Capuchino", "CAFE-02", "drinks", 2, 5);
    addProduct("p3", "Jugo de naranja", "JUGO-01", "drinks", 20, 5);
    addProduct("p4", "Pan de queso", "PAN-01", "bakery", 30, 10);
    addProduct("p5", "Empanada", std::nullopt, std::nullopt, 8, 2);
    addProduct("p6", "Galleta de avena", "GAL-01", "bakery", 0, 3);
  }
  // The widgets are locals of the test body and are gone by now. The container is released before
  // the database closes, so that its providers do not outlive the connection they read from.
  void TearDown() override {
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  void addCategory(const std::string& id, const std::string& name, std::optional<int> icon,
                   std::optional<std::int64_t> colour) {
    testing::runUntilComplete(database->productCategories().insert(ProductCategoriesCompanion::insert(
        name, {.id = id,
               .iconCode = icon ? std::optional<std::int64_t>(*icon) : std::nullopt,
               .colorValue = colour})));
  }
  // The price is the same 2.5 for every product, so tests can tell products apart by name, code,
  // category and stock but not by price.
  void addProduct(const std::string& id, const std::string& name, std::optional<std::string> code,
                  std::optional<std::string> category, double stock, std::int64_t stockMin) {
    testing::runUntilComplete(database->products().insert(ProductsCompanion::insert(
        name, {.id = id, .code = code, .unitaryPriceSell = 2.5, .stock = stock, .stockMin = stockMin,
               .categoryId = category})));
  }
  // The callbacks capture the fixture and write into tapped and createdWith, so a test checks what
  // the block reported by comparing those lists. The manual clock goes in as well, which puts the
  // block's timing in the test's hands.
  ProductsSearchOptions salesOptions() {
    return ProductsSearchOptions{.onTap = [this](const ProductViewModel& p) { tapped.push_back(p.id); },
                                 .stockChipOnlyWhenLow = true,
                                 .tileTooltip = std::string(currentL10n()->sTocaParaAgregarAlCarrito()),
                                 .onCreateProduct = [this](const std::string& code) { createdWith.push_back(code); },
                                 .clock = clock};
  }
  // The count is asked of the result widget and not made by searching for tile names. The pointer
  // is used unchecked, so the result widget must already be in the tree under root.
  static std::size_t tilesOf(Gtk::Widget& root) {
    return findAs<ProductSearchResult>(root, "product-search-result")->tileCount();
  }

  // Declared before the database and so destroyed after it: the folder must still be there while
  // the database object that has its file open goes away.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  // Shared between the fixture and the block under test. Its time moves when a test calls advance,
  // so waits do not depend on how fast the machine runs.
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<ProductsSearchExportSaver> saver = std::make_shared<ProductsSearchExportSaver>();
  std::vector<std::string> tapped;
  std::vector<std::string> createdWith;
};

TEST_F(ProductsSearchScreenTest, TypingNarrowsTheTilesAndAChosenCategoryFiltersThem) {
  TestWindow window(1100, 720);
  ProductsSearch search(*container, "PosRoute", salesOptions());
  window.show(search);
  // The products come from the database asynchronously, so the test runs the main loop until all
  // six are listed. The categories are waited for separately on the next line, as the two lists
  // need not arrive together.
  ASSERT_TRUE(runUntil([&] { return tilesOf(search) == 6; }));
  ASSERT_TRUE(runUntil([&] { return findByName(search, "category-entry-bakery") != nullptr; }));
  EXPECT_TRUE(search.usesSidePanel());
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "product_search.png");
  installAppTheme(ThemeBrightness::dark);
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "product_search_dark.png");
  installAppTheme(ThemeBrightness::light);

  auto* field = findAs<Gtk::Entry>(search, "product-search-field");
  field->grab_focus();
  // Two products remain: p1, and p2, whose name "Capuchino" does not contain the text but whose
  // code CAFE-02 does. Adding "-02" to the same field makes the query CAFE-02, which leaves p2
  // alone.
  widgettest::typeText(window.window(), "CAFE");
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 2; })) << "names and codes, accents ignored";
  widgettest::typeText(window.window(), "-02");
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 1; }));
  EXPECT_EQ(findByName(search, "product-tile-p1"), nullptr) << "a tile kept hidden for the next list names no product";
  clickCentre(*findByName(search, "product-tile-p2"));
  EXPECT_EQ(tapped, std::vector<std::string>{"p2"});

  // Clearing has to do two things: empty the field and also drop the query behind it, which shows
  // in all six tiles coming back.
  clickCentre(*findByName(search, "product-search-clear"));
  EXPECT_EQ(field->get_text(), "");
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 6; }));

  clickCentre(*findByName(search, "category-entry-bakery"));
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 2; }));
  clickCentre(*findByName(search, "category-entry-bakery"));
  // Nothing is expected to change after the second click, so there is no condition to wait for.
  // Pending events are run instead, so that a wrongly cleared choice would have taken effect
  // before the checks.
  widgettest::pump();
  EXPECT_EQ(container->read(productsSearchCategoryProvider("PosRoute")),
            ProductCategorySelection(ProductsByCategory{"bakery"}))
      << "choosing the chosen entry keeps it";
  EXPECT_TRUE(findByName(search, "category-entry-bakery")->get_style_context()->has_class("selected"));
  // Only the low stock shows its chip on the sales screen.
  EXPECT_NE(findByName(*findByName(search, "product-tile-p6"), "product-tile-stock"), nullptr);
  // p4 has 30 in stock against a minimum of 10, so with stockChipOnlyWhenLow its tile carries no
  // chip, while p6 with 0 against 3 does.
  EXPECT_EQ(findByName(*findByName(search, "product-tile-p4"), "product-tile-stock"), nullptr);

  // This entry stands for products without a category, which is p5 alone. The query typed next
  // applies on top of that choice, and "zz" matches nothing in it, so the empty state takes over.
  clickCentre(*findByName(search, "category-entry-none"));
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 1; }));
  field->grab_focus();
  widgettest::typeText(window.window(), "zz");
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(search, "product-search-empty")); }));
  // Counting visible labels, rather than looking for one, also catches a message or a create
  // button that is drawn twice.
  EXPECT_EQ(widgettest::countVisibleLabels(search, std::string(currentL10n()->sNoSeEncontraronProductos())), 1);
  EXPECT_EQ(widgettest::countVisibleLabels(search, "Crear producto"), 1);
}

TEST_F(ProductsSearchScreenTest, AStockChangeMakesOnlyThatProductsTileAgain) {
  TestWindow window(1100, 720);
  ProductsSearch search(*container, "PosRoute", salesOptions());
  window.show(search);
  ASSERT_TRUE(runUntil([&] { return tilesOf(search) == 6; }));
  // The address of the p1 tile is kept and compared at the end: the same pointer means the widget
  // was left in place and not built again when the stock of p4 changed.
  Gtk::Widget* untouched = findByName(search, "product-tile-p1");
  Gtk::Widget* before = findByName(search, "product-tile-p4");
  ASSERT_EQ(findByName(*before, "product-tile-stock"), nullptr);

  // Below its minimum: the sales screen's tile now shows the stock chip.
  ASSERT_TRUE(testing::runUntilComplete(database->productsDao().deductStock("p4", 25)));
  ASSERT_TRUE(runUntil([&] {
    // The tile is looked up afresh in each round, because the one found earlier may have been
    // replaced and its pointer must not be used any more.
    Gtk::Widget* tile = findByName(search, "product-tile-p4");
    return tile != nullptr && findByName(*tile, "product-tile-stock") != nullptr;
  }));
  EXPECT_EQ(findByName(search, "product-tile-p1"), untouched);
  EXPECT_EQ(tilesOf(search), 6u);
  // The tile made anew must still be wired to the tap callback, and the tap must report the same
  // product.
  clickCentre(*findByName(search, "product-tile-p4"));
  EXPECT_EQ(tapped, std::vector<std::string>{"p4"});
}

TEST_F(ProductsSearchScreenTest, TheNavigatorIsChipsBelow600AndItsPanelCollapsesPerKey) {
  TestWindow window(1000, 640);
  ProductsSearch search(*container, "PosRoute", salesOptions());
  window.show(search);
  ASSERT_TRUE(runUntil([&] { return findByName(search, "category-panel-toggle") != nullptr; }));
  auto* navigator = findAs<ProductCategoryNavigator>(search, "category-navigator");
  EXPECT_EQ(navigator->panelWidth(), 220);
  clickCentre(*findByName(search, "category-panel-toggle"));
  // The fold to 72 is timed by the clock passed in the options, so the test moves that clock on
  // and then lets the main loop apply the result before measuring.
  clock->advance(300ms);
  widgettest::pump();
  EXPECT_TRUE(navigator->isCollapsed());
  EXPECT_EQ(navigator->panelWidth(), 72);
  EXPECT_EQ(findByName(search, "category-panel-toggle")->get_tooltip_text(),
            std::string(currentL10n()->sExpandirCategorias()));
  // The collapsed state is kept per key. This block uses "PosRoute", so folding its panel must
  // leave the value under "ProductsRoute" at false.
  EXPECT_FALSE(container->read(productCategoryPanelCollapsedProvider("ProductsRoute"))) << "another key is its own";
  widgettest::waitForLayout(window.window());

  // 599 below the field (the block's margins are 8 on each side).
  window.resize(615, 640);
  ASSERT_TRUE(runUntil([&] { return !search.usesSidePanel(); }));
  widgettest::waitForLayout(window.window());
  // The entries are built again when the layout changes, so the chip is waited for and looked up
  // by name instead of reusing anything found in the panel.
  ASSERT_TRUE(runUntil([&] { return findByName(search, "category-entry-drinks") != nullptr; }));
  EXPECT_EQ(findByName(search, "category-panel-toggle"), nullptr) << "chips have no toggle";
  EXPECT_EQ(findByName(search, "category-navigator")->get_allocated_height(), 40);
  clickCentre(*findByName(search, "category-entry-drinks"));
  EXPECT_TRUE(runUntil([&] { return tilesOf(search) == 3; }));
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "category_navigator.png");

  // Inserted while the block is on screen with drinks chosen. The navigator has to take in the new
  // list without losing that choice, and the three drinks must stay listed.
  addCategory("sweets", "Postres", std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return findByName(search, "category-entry-sweets") != nullptr; }))
      << "a category stored elsewhere shows at once";
  EXPECT_TRUE(findByName(search, "category-entry-drinks")->get_style_context()->has_class("selected"))
      << "the choice outlives the new list";
  EXPECT_EQ(tilesOf(search), 3u);
  window.resize(616, 640);
  EXPECT_TRUE(runUntil([&] { return search.usesSidePanel(); })) << "600 below the field";
}

TEST_F(ProductsSearchScreenTest, TheScanButtonPutsTheCodeInTheFieldAndAnUnknownCodeOffersToCreateIt) {
  TestWindow window(1000, 640);
  ProductsSearch search(*container, "PosRoute", salesOptions());
  window.show(search);
  ASSERT_TRUE(runUntil([&] { return tilesOf(search) == 6; }));
  clickCentre(*findByName(search, "product-search-scan"));
  // The dialog is searched for from the window, not from the search block, because it is not part
  // of the block's own widgets. The reference is good until the dialog closes, which is why the
  // second opening fetches the field again.
  auto& scanField = widgettest::waitUntilShown(window.window(), "barcode-scanner-field");
  widgettest::waitForLayout(window.window());
  ASSERT_TRUE(runUntil([&] { return scanField.is_focus(); })) << "focused at once";
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_NE(findByName(window.window(), "barcode-scanner-field"), nullptr) << "blank: stays open";
  // Spaces count as blank. Both ways of confirming are tried, the Return key on an empty field and
  // the button on one holding two spaces, and neither may close the dialog.
  widgettest::typeText(window.window(), "  ");
  widgettest::waitForLayout(window.window());
  clickCentre(*findByName(window.window(), "barcode-scanner-confirm"));
  EXPECT_NE(findByName(window.window(), "barcode-scanner-field"), nullptr) << "confirming a blank field";
  clickCentre(*findByName(window.window(), "barcode-scanner-cancel"));
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "barcode-scanner-field") == nullptr; }));
  EXPECT_EQ(findAs<Gtk::Entry>(search, "product-search-field")->get_text(), "") << "cancel gives nothing";

  clickCentre(*findByName(search, "product-search-scan"));
  auto& again = widgettest::waitUntilShown(window.window(), "barcode-scanner-field");
  widgettest::waitForLayout(window.window());
  ASSERT_TRUE(runUntil([&] { return again.is_focus(); }));
  // The spaces around the code are cut off and its letter case is kept: " Xyz-9 " arrives in the
  // search field as "Xyz-9". No product has that code, so the empty state follows.
  widgettest::typeText(window.window(), " Xyz-9 ");
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  ASSERT_TRUE(runUntil([&] { return findByName(window.window(), "barcode-scanner-field") == nullptr; }));
  EXPECT_EQ(findAs<Gtk::Entry>(search, "product-search-field")->get_text(), "Xyz-9");
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(search, "product-search-empty")); }));
  // Looked up inside the empty state, so that the button pressed is surely the one offered for the
  // missing code.
  auto* create = findByName(*findByName(search, "product-search-empty"), "empty-info-action");
  ASSERT_NE(create, nullptr);
  clickCentre(*create);
  EXPECT_EQ(createdWith, std::vector<std::string>{"Xyz-9"}) << "the scanned code, as the new product's code";
  EXPECT_TRUE(tapped.empty()) << "a scan in the field adds nothing";
}

TEST_F(ProductsSearchScreenTest, TheExportMenuWritesExactlyTheListedProducts) {
  // p6 is switched off before the block is built, so the listing must include an inactive product
  // from the start. It is a bakery product and so ends up in the export too.
  testing::runUntilComplete(database->products().update(ProductsCompanion{.active = false}, "id = ?",
                                                        {sqlite::SqlValue(std::string("p6"))}));
  TestWindow window(1100, 720);
  ProductsSearch search(*container, "ProductsRoute",
                        ProductsSearchOptions{.onTap = [](const ProductViewModel&) {},
                                              .allowDelete = true,
                                              .showInactive = true,
                                              .showExportMenu = true,
                                              .clock = clock});
  window.show(search);
  ASSERT_TRUE(runUntil([&] { return tilesOf(search) == 6; })) << "inactive ones too on the products screen";
  clickCentre(*findByName(search, "category-entry-bakery"));
  ASSERT_TRUE(runUntil([&] { return tilesOf(search) == 2; }));

  // The place has to be set before the menu entry is clicked, since the saver answers at once with
  // whatever is stored here.
  saver->answer = folder.path() / "productos.xlsx";
  auto* menu = findAs<Gtk::MenuButton>(search, "product-search-export");
  ASSERT_NE(menu, nullptr);
  clickCentre(*menu);
  // The entry is looked up in the popover, which the menu button holds separately, and is clicked
  // only once it is shown and laid out.
  auto* xls = findByName(*menu->get_popover(), "product-search-export-xls");
  ASSERT_NE(xls, nullptr);
  ASSERT_TRUE(runUntil([&] { return isShown(*xls); }));
  widgettest::waitForLayout(window.window());
  clickCentre(*xls);
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(folder.path() / "productos.xlsx"); }));
  // rfind with position 0 matches at the very start or not at all, so this is a "begins with"
  // check. The rest of the name is left open.
  EXPECT_EQ(saver->suggested.at(0).rfind("productos_", 0), 0u) << saver->suggested[0];

  testing::DocumentReader reader;
  const auto book = reader.xlsxCells(testing::readFileBytes(folder.path() / "productos.xlsx"));
  const auto& rows = book["rows"];
  // One heading row and the two bakery products. Six products exist, so a larger number would mean
  // that the chosen category was not applied to the export.
  ASSERT_EQ(rows.size(), 3u) << book.dump();
  EXPECT_EQ(rows[0][1]["value"], std::string(currentL10n()->sNombre2()));
  std::map<std::string, std::string> activeById;
  // Row 0 is the heading and is skipped. Column 0 holds the id and column 8 the active mark, and
  // gathering them in a map keeps the check independent of the order of the rows.
  for (std::size_t row = 1; row < rows.size(); ++row) activeById[rows[row][0]["value"]] = rows[row][8]["value"];
  EXPECT_EQ(activeById, (std::map<std::string, std::string>{{"p4", "Sí"}, {"p6", "No"}}));
  EXPECT_NE(findByName(search, "product-tile-delete-p4"), nullptr) << "delete allowed on the products screen";
}

TEST_F(ProductsSearchScreenTest, AFailingCatalogueShowsTheErrorAndTheFieldStaysUsable) {
  // A second container on the same database, with the catalogue replaced by a stream that gives an
  // error at once. It is a local declared before the block, so it outlives the block and is gone
  // before TearDown closes the database.
  ProviderContainer failing(std::vector<Override>{
      databaseProvider.overrideWithValue(database),
      productCatalogueProvider.overrideWith([](Ref&) {
        return Stream<std::shared_ptr<const ProductCatalogue>>::error(
            std::make_exception_ptr(std::runtime_error("no catalogue")));
      })});
  TestWindow window(900, 600);
  ProductsSearch search(failing, "PosRoute", salesOptions());
  window.show(search);
  ASSERT_TRUE(runUntil([&] { return isShown(*findByName(search, "product-search-error")); }));
  EXPECT_EQ(widgettest::countVisibleLabels(search, std::string(currentL10n()->sErrorAlBuscarProductos())), 1);
  EXPECT_EQ(findByName(search, "error-state-retry"), nullptr) << "no retry";
  auto* field = findAs<Gtk::Entry>(search, "product-search-field");
  field->grab_focus();
  widgettest::typeText(window.window(), "pan");
  // The query is read from the failing container: typing must still be stored there although there
  // is no catalogue to search, and the error must remain on screen.
  EXPECT_EQ(failing.read(productsSearchQueryProvider("PosRoute")), "pan");
  EXPECT_TRUE(isShown(*findByName(search, "product-search-error")));
}

class BarcodeListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { installAppTheme(ThemeBrightness::light); }
  // Time is moved on after each key, the last one included, so the quiet time after the final key
  // already stands at "between" when this returns. Each char is taken as one code point, so the
  // keys must be plain ASCII.
  void typeKeys(Gtk::Window& window, const std::string& keys, Clock::Duration between) {
    for (char c : keys) {
      widgettest::pressKey(window, gdk_unicode_to_keyval(static_cast<guint32>(c)));
      clock->advance(between);
    }
  }
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::vector<std::string> codes;
};

TEST_F(BarcodeListenerTest, FastKeysAreOneCodeSlowKeysEachTheirOwnAndAFocusedFieldKeepsItsKeys) {
  TestWindow window(500, 300);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  auto* field = Gtk::make_managed<Gtk::Entry>();
  field->set_name("scan-test-field");
  column->pack_start(*field, Gtk::PACK_SHRINK);
  column->pack_start(*Gtk::make_managed<Gtk::Label>("content"), Gtk::PACK_EXPAND_WIDGET);
  // The listener wraps the whole column, the entry included, so the same window can show both
  // cases: keys that belong to the listener and keys that belong to a focused field.
  BarcodeKeyboardListener listener(*column, clock, [this](const std::string& code) { codes.push_back(code); });
  window.show(listener);
  ASSERT_TRUE(runUntil([&] { return listener.is_focus(); })) << "the listener takes the focus after its first frame";

  typeKeys(window.window(), "7501031311309", 30ms);
  // typeKeys has let 30 ms pass since the last digit, which is too short to end the code. The 80
  // ms that follow make 110, past the limit of 100, and the thirteen digits arrive as one code.
  EXPECT_TRUE(codes.empty());
  clock->advance(80ms);
  EXPECT_EQ(codes, std::vector<std::string>{"7501031311309"}) << "100 ms after the last key";

  codes.clear();
  typeKeys(window.window(), "ab#1", 10ms);
  // Enter delivers the code without any further time passing. The keypad 7 pressed next starts a
  // new code, which shows that the earlier keys were dropped.
  widgettest::pressKey(window.window(), GDK_KEY_KP_Enter);
  EXPECT_EQ(codes, std::vector<std::string>{"AB1"}) << "upper case, # skipped, keypad Enter ends it";
  widgettest::pressKey(window.window(), GDK_KEY_KP_7);
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  EXPECT_EQ(codes, (std::vector<std::string>{"AB1", "7"}));

  codes.clear();
  // 150 ms after each key is beyond the limit, so "1" is already delivered when "2" is pressed,
  // and "2" follows in the same way without an Enter.
  typeKeys(window.window(), "12", 150ms);
  EXPECT_EQ(codes, (std::vector<std::string>{"1", "2"})) << "typed by hand";

  codes.clear();
  // With the entry focused, the digits must land in its text. The 200 ms afterwards would bring
  // out any code the listener had collected on the side.
  field->grab_focus();
  typeKeys(window.window(), "99", 10ms);
  widgettest::pressKey(window.window(), GDK_KEY_Return);
  clock->advance(200ms);
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(field->get_text(), "99");
}

}  // namespace
}  // namespace tarvex
