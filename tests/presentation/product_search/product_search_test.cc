// SPDX-License-Identifier: MIT
// The product search over a real database file: the list a key's query and
// category give, per key, following the stored products, and its export.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "data/daos/products_dao.h"
#include "presentation/product_search/product_catalogue.h"
#include "presentation/product_search/product_category_entries.h"
#include "presentation/product_search/product_search_export.h"
#include "presentation/product_search/products_search_providers.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/icons/product_category_icon.h"
#include "core/utils/text_normalizer.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

// Drives the search providers over a real database, from the stored query and category of a screen
// key to the ids in its list. search() sets the state of a key, idsOf() subscribes to the list for
// that key and waits for its first value, and addProduct() writes rows with rising creation times
// so that the expected order is fixed. Subscriptions pile up in held and keep the providers alive
// until a test or TearDown drops them. The tests outside the fixture feed the catalogue directly,
// without a database or container.
class ProductSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
    // The category goes in before the products that name it.
    runUntilComplete(database->productCategories().insert(
        ProductCategoriesCompanion::insert("Bebidas", {.id = std::string("drinks")})));
    // Inserted oldest first: the list shows the newest first.
    addProduct("p1", "Café con leche", std::nullopt, "drinks");
    addProduct("p2", "Té verde", std::string("CAFE-TE"), "drinks");
    addProduct("p3", "Pan dulce", std::string("PAN 01"), std::nullopt);
    addProduct("p4", "Galleta", std::string("GAL"), std::nullopt, false);
  }
  void TearDown() override {
    // The order follows the dependencies: subscriptions belong to the container, and its providers
    // read from the database, so the database is closed last. The locale set in SetUp is put back
    // to "es" for whatever runs next.
    held.clear();
    container.reset();
    runUntilComplete(database->close());
    setDefaultLocaleName("es");
  }

  void addProduct(const std::string& id, const std::string& name, std::optional<std::string> code,
                  std::optional<std::string> category, bool active = true) {
    // Counted up before use, so p1 is created one second after the base time, p2 two seconds after
    // it, and so on. Distinct times leave no ties in the newest-first order.
    ++created;
    runUntilComplete(database->products().insert(ProductsCompanion::insert(
        name, {.id = id,
               .code = code,
               .unitaryPriceBuy = 1.5,
               .unitaryPriceSell = 3.25,
               .stock = 2.999,
               .stockMin = 1,
               .categoryId = category,
               .active = active,
               .createdAt = DateTime::fromMicroseconds(1767268800000000 + created * 1000000)})));
  }
  /// The ids the key's list shows once it has one (listened to, as a screen does).
  std::vector<std::string> idsOf(const ProductsSearchArgs& args) {
    // The subscription is stored, not dropped at the end of the call, because a provider nobody
    // listens to gets disposed of. Each call adds another one, even for the same arguments.
    held.push_back(container->listen(productsSearchProvider(args), [](const auto&) {}));
    // The list arrives through the main loop, so it has to run until there is a value; reading
    // value() at once could find none.
    runUntil([&] { return container->read(productsSearchProvider(args)).hasValue(); }, testing::kDefaultTimeout,
             "the product list");
    const auto list = container->read(productsSearchProvider(args));
    std::vector<std::string> ids;
    for (const ProductViewModel& p : list.value()) ids.push_back(p.id);
    return ids;
  }
  // Sets both parts of the key's state, so nothing from an earlier search remains. Whether
  // inactive products show is not part of this state: it travels in the arguments of the list
  // provider.
  void search(const std::string& key, const std::string& query, ProductCategorySelection category) {
    container->read(productsSearchQueryProvider(key).notifier())->set(query);
    container->read(productsSearchCategoryProvider(key).notifier())->select(category);
  }

  // Comes before the database, whose path is taken from it, and is therefore destroyed after it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
  std::vector<Subscription> held;
  int created = 0;
};

TEST_F(ProductSearchTest, QueryCategoryAndActiveFlagNarrowTheListInTheRepositoryOrder) {
  struct Case {
    std::string query;
    ProductCategorySelection category;
    bool showInactive;
    std::vector<std::string> ids;
  };
  // Without inactive products p4 is missing everywhere. "cafe" finds p1 by its name and p2 only by
  // its code "CAFE-TE"; "n 0" occurs in no name but in the code "PAN 01". "gal" would match p4,
  // which is uncategorized but inactive, so the list is empty. A category id that no product has
  // gives an empty list too, not an error.
  const std::vector<Case> cases{
      {"", AllProductCategories{}, false, {"p3", "p2", "p1"}},
      {"", AllProductCategories{}, true, {"p4", "p3", "p2", "p1"}},
      // Accents and case ignored on both sides; the code when the name misses.
      {"cafe", AllProductCategories{}, false, {"p2", "p1"}},
      {"CAFÉ", AllProductCategories{}, false, {"p2", "p1"}},
      {"LECHE", AllProductCategories{}, false, {"p1"}},
      // Not trimmed: one space keeps the names or codes holding one.
      {" ", AllProductCategories{}, false, {"p3", "p2", "p1"}},
      {"n 0", AllProductCategories{}, false, {"p3"}},
      {"", UncategorizedProducts{}, false, {"p3"}},
      {"", UncategorizedProducts{}, true, {"p4", "p3"}},
      {"gal", UncategorizedProducts{}, false, {}},
      {"pan", UncategorizedProducts{}, false, {"p3"}},
      {"te", ProductsByCategory{"drinks"}, false, {"p2"}},
      {"", ProductsByCategory{"gone"}, true, {}},
  };
  for (const Case& c : cases) {
    // The same key serves all cases, so each one also checks that the list follows a change of
    // query and category.
    search("PosRoute", c.query, c.category);
    EXPECT_EQ(idsOf({"PosRoute", c.showInactive}), c.ids) << "query \"" << c.query << "\"";
  }
}

TEST_F(ProductSearchTest, EachKeyKeepsItsOwnStateAndTheListFollowsTheDatabase) {
  search("PosRoute", "pan", AllProductCategories{});
  EXPECT_EQ(idsOf({"PosRoute", false}), std::vector<std::string>{"p3"});
  // The query "pan" was set for the other key, so this one still lists all four products.
  EXPECT_EQ(idsOf({"ProductsRoute", true}), (std::vector<std::string>{"p4", "p3", "p2", "p1"}));

  addProduct("p5", "Pan integral", std::nullopt, std::nullopt);
  // A stored product appears without user action.
  runUntil([&] { return idsOf({"PosRoute", false}).size() == 2; }, testing::kDefaultTimeout, "the new product");
  // p5 was created last and has no code; its name matches the query that is still in force, which
  // puts it ahead of p3.
  EXPECT_EQ(idsOf({"PosRoute", false}), (std::vector<std::string>{"p5", "p3"}));

  // Nobody listens any more: the key's query is gone, a new screen starts empty.
  held.clear();
  testing::drainPending();  // the idle flush that disposes what nobody holds
  // Reading the provider now builds it afresh, so the initial empty query comes back instead of
  // "pan".
  EXPECT_EQ(container->read(productsSearchQueryProvider("PosRoute")), "");
  EXPECT_EQ(container->read(productsSearchCategoryProvider("PosRoute")), ProductCategorySelection(AllProductCategories{}));
}

TEST_F(ProductSearchTest, TheExportHoldsExactlyTheListedProductsWithSiNoInEveryLanguage) {
  // With inactive products included, "a" leaves p4 "Galleta" and p3 "Pan dulce", one inactive and
  // one active, so both values of the last column appear.
  search("ProductsRoute", "a", UncategorizedProducts{});
  const std::vector<std::string> listed = idsOf({"ProductsRoute", true});
  ASSERT_EQ(listed, (std::vector<std::string>{"p4", "p3"}));
  // Uses the same arguments as the list above; other arguments would export another list.
  const auto products = runUntilComplete(firstResult(*container, productsSearchProvider({"ProductsRoute", true})));
  for (const char* language : {"en", "de"}) {
    // Has to precede currentL10n(), which picks the messages by this name.
    setDefaultLocaleName(language);
    const ExportTable table = productsExportTable(products, *currentL10n());
    ASSERT_EQ(table.headers.size(), 9u);
    EXPECT_EQ(table.headers[1], std::string(currentL10n()->sNombre2()));
    ASSERT_EQ(table.rows.size(), 2u);
    // The stock cell is text cut to two decimals, not rounded: 2.999 gives "2.99", where rounding
    // would give "3.00". The minimum stock is an integer cell and a missing category an empty
    // text.
    EXPECT_EQ(table.rows[0],
              (ExportRow{std::string("p4"), std::string("Galleta"), std::string("GAL"), 1.5, 3.25, std::string("2.99"),
                         std::int64_t{1}, std::string(""), std::string("No")}));
    // The header changes with the language but this column does not: it reads "Sí" in the English
    // and the German export alike.
    EXPECT_EQ(std::get<std::string>(table.rows[1][8]), "Sí");
  }
}

TEST_F(ProductSearchTest, AListStaysRightAfterItsProductsChange) {
  search("PosRoute", "pan", AllProductCategories{});
  ASSERT_EQ(idsOf({"PosRoute", false}), std::vector<std::string>{"p3"});
  // Kept across the changes below to show which of them reach a list that was read earlier.
  const ProductMatches before = container->read(productsSearchProvider({"PosRoute", false})).value();
  // Returns -1 while there is no value or not exactly one row. That never equals the awaited
  // stock, so the wait simply goes on.
  auto listedStock = [&] {
    const auto list = container->read(productsSearchProvider({"PosRoute", false}));
    return list.hasValue() && list.value().size() == 1 ? list.value()[0].stock : -1.0;
  };

  // A stock write keeps the rows; the list and the one read before show it.
  EXPECT_TRUE(runUntilComplete(database->productsDao().deductStock("p3", 2)));
  // The expected value is written as the same subtraction instead of 0.999, because the comparison
  // is exact and the literal may differ in the last bit.
  runUntil([&] { return listedStock() == 2.999 - 2.0; }, testing::kDefaultTimeout, "the new stock");
  EXPECT_TRUE(container->read(productsSearchProvider({"PosRoute", false})).value().sameRowsAs(before));
  // The older list shows the new stock without being read again: a stock write replaces the
  // product within the shared rows.
  EXPECT_EQ(before[0].stock, 2.999 - 2.0);

  // A rename that the query now finds, and a deletion, change the rows.
  runUntilComplete(database->productsDao().updateProduct(
      ProductsCompanion{.id = std::string("p2"), .name = std::string("Pan de té")}));
  runUntil([&] { return idsOf({"PosRoute", false}).size() == 2; }, testing::kDefaultTimeout, "the renamed product");
  // The renamed p2 comes second although it changed last, since the order goes by creation time
  // and not by the latest change.
  EXPECT_EQ(idsOf({"PosRoute", false}), (std::vector<std::string>{"p3", "p2"}));
  // When the set of rows changes, a new list is made, and the one read earlier keeps its single
  // row.
  EXPECT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].id, "p3");
  runUntilComplete(database->productsDao().deleteProduct("p3"));
  runUntil([&] { return idsOf({"PosRoute", false}).size() == 1; }, testing::kDefaultTimeout, "the deletion");
  EXPECT_EQ(idsOf({"PosRoute", false}), std::vector<std::string>{"p2"});
  // The other key has no query, so it shows the whole effect: p3 is gone and p2 keeps its place
  // between p4 and p1.
  EXPECT_EQ(idsOf({"ProductsRoute", true}), (std::vector<std::string>{"p4", "p2", "p1"}));
}

TEST(ProductCatalogueFollower, AppliesChangesInPlaceOrPlacesTheProductByItsCreationTime) {
  auto product = [](const std::string& id, const std::string& name, std::int64_t created, double stock = 1) {
    Product row;
    row.id = id;
    row.name = name;
    row.stock = stock;
    // Set explicitly because a filter with default values hides inactive products.
    row.active = true;
    row.createdAt = DateTime::fromSeconds(created);
    return ProductWithRecipe{row, {}};
  };
  auto ids = [](const ProductCatalogue& catalogue) {
    std::vector<std::string> listed;
    for (const auto& entry : catalogue.entries()) listed.push_back(entry->product.id);
    return listed;
  };
  ProductCatalogueFollower follower;
  // With whole set, the products given are the entire catalogue; the later calls pass only what
  // changed.
  ASSERT_TRUE(follower.apply({.whole = true,
                              .products = {product("c", "Café", 300), product("b", "Bollo", 200),
                                           product("a", "Agua", 100)},
                              .removedIds = {}}));
  const std::shared_ptr<const ProductCatalogue> first = follower.catalogue();
  const ProductMatches all = productsMatching(first, {});

  // The stock: the same catalogue, the entry replaced, the list's rows kept.
  ASSERT_TRUE(follower.apply({.whole = false, .products = {product("b", "Bollo", 200, 7)}, .removedIds = {}}));
  // Compares the pointers: a change that touches neither name nor order must not produce a new
  // catalogue, and lists made from the old one see the new stock.
  EXPECT_EQ(follower.catalogue(), first);
  EXPECT_EQ(all[1].stock, 7);
  EXPECT_TRUE(productsMatching(first, {}).sameRowsAs(all));

  // A new name, an addition among equals, a deletion: a new catalogue in
  // creation order; the old one and its list stay as they were.
  ASSERT_TRUE(follower.apply({.whole = false,
                              .products = {product("a", "Azúcar", 100), product("d", "Dulce", 300)},
                              .removedIds = {"b", "unknown"}}));
  EXPECT_NE(follower.catalogue(), first);
  // "d" shares the creation time 300 with "c" and is placed after it; the renamed "a" stays last
  // with 100. The id "unknown" is in no catalogue and is passed over.
  EXPECT_EQ(ids(*follower.catalogue()), (std::vector<std::string>{"c", "d", "a"}));
  EXPECT_EQ(ids(*first), (std::vector<std::string>{"c", "b", "a"}));
  // The rename went into the new catalogue only, so a list taken from the old one still says
  // "Agua".
  EXPECT_EQ(all[2].name, "Agua");
  const ProductMatches found = productsMatching(follower.catalogue(), {.query = "AZUCAR"});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "a");

  // Nothing that it lists: no change.
  EXPECT_FALSE(follower.apply({.whole = false, .products = {}, .removedIds = {"b"}}));
}

// A keystroke narrows what an earlier, shorter query kept, and skips the
// products whose texts lack a byte of the query: typed on, deleted back,
// jumped elsewhere, under another filter, each list is the one a plain pass
// over every product's name and code gives.
TEST(ProductSearchMatching, EveryKeystrokeKeepsWhatAPlainPassOverEveryProductKeeps) {
  auto product = [](const std::string& id, const std::string& name, const std::string& code,
                    std::optional<std::string> category, bool active) {
    Product row;
    row.id = id;
    row.name = name;
    if (!code.empty()) row.code = code;
    row.categoryId = std::move(category);
    row.active = active;
    // Gives each id its own time, falling with the letter: "a" gets 1000 − 10 − 97 = 893 and "b"
    // 892. Newest first is therefore the alphabetical order of the ids.
    row.createdAt = DateTime::fromSeconds(1000 - static_cast<std::int64_t>(id.size()) * 10 - id.back());
    return ProductWithRecipe{row, {}};
  };
  ProductCatalogueFollower follower;
  ASSERT_TRUE(follower.apply({.whole = true,
                              .products = {product("a", "Café con leche", "CAF-01", "drinks", true),
                                           product("b", "Té\nverde", "T2", "drinks", true),
                                           product("c", "Pan #1 (grande)", "", std::nullopt, true),
                                           product("d", "Ősz kenyér", "ŐSZ", std::nullopt, true),
                                           product("e", "cafetera", "X-9", std::nullopt, false),
                                           product("f", "Leche 1L", "LEC1", "drinks", true)},
                              .removedIds = {}}));
  const std::shared_ptr<const ProductCatalogue> catalogue = follower.catalogue();
  // The yardstick for the comparison: it looks at each entry, carries nothing over from earlier
  // queries, and searches name and code separately, so a match can never run from one into the
  // other. An empty query is found in any text and keeps whatever passes the filters.
  auto plainPass = [&](const ProductSearchFilter& filter) {
    const std::string needle = TextNormalizer::normalize(filter.query);
    std::vector<std::string> ids;
    for (const auto& entry : catalogue->entries()) {
      if (!filter.showInactive && !entry->product.active) continue;
      if (std::holds_alternative<ProductsByCategory>(filter.category) &&
          entry->product.categoryId != std::get<ProductsByCategory>(filter.category).categoryId)
        continue;
      if (std::holds_alternative<UncategorizedProducts>(filter.category) && entry->product.categoryId) continue;
      if (entry->normalizedName.find(needle) != std::string::npos ||
          entry->normalizedCode.find(needle) != std::string::npos)
        ids.push_back(entry->product.id);
    }
    return ids;
  };
  // The order matters, as results of earlier queries may be reused: growing from "c" to "cafe",
  // shrinking back to nothing, then jumping to unrelated texts. "1" sits in a code of "a", the
  // name of "c" and both texts of "f". The queries with a line break try the one inside the name
  // of "b".
  const std::vector<std::string> typed{"c", "ca", "caf", "cafe", "caf", "ca", "c", "", "le", "lec", "leche",
                                       "e", "1", "#1", "(", "\n", "e\nv", "ősz", "osz", "x-9", "caf", "zz"};
  for (const ProductCategorySelection& category :
       {ProductCategorySelection(AllProductCategories{}), ProductCategorySelection(ProductsByCategory{"drinks"}),
        ProductCategorySelection(UncategorizedProducts{})}) {
    // The filter changes only after a full run of queries, so each new filter starts right after
    // "zz", which kept nothing. Reusing that result under the new filter would wrongly leave "c"
    // empty.
    for (bool showInactive : {false, true}) {
      for (const std::string& query : typed) {
        const ProductSearchFilter filter{.query = query, .category = category, .showInactive = showInactive};
        std::vector<std::string> listed;
        for (const ProductViewModel& p : productsMatching(catalogue, filter)) listed.push_back(p.id);
        // For "caf" with all categories this means "a" alone, and "a" then "e" once inactive
        // products are shown.
        EXPECT_EQ(listed, plainPass(filter))
            << "query \"" << query << "\", category " << category.index() << ", inactive " << showInactive;
      }
    }
  }
}

TEST_F(ProductSearchTest, CategoryEntriesStartWithTheTwoFixedOnesAndDeriveMissingIconsAndColours) {
  const auto l10n = currentL10n();
  // With no stored categories the two fixed entries are still there.
  EXPECT_EQ(productCategoryEntries({}, *l10n).size(), 2u);
  // "Postres" has neither icon nor colour and "Bebidas" has both, which covers the derived and the
  // stored values. They are not in alphabetical order, so the checks below also show that the
  // given order is kept after the two fixed entries.
  const std::vector<ProductCategory> categories{
      {.id = "c1", .name = "Postres"},
      {.id = "c2", .name = "Bebidas", .iconCode = IconCodes::localBar, .colorValue = 0xFF00FF00}};
  const auto entries = productCategoryEntries(categories, *l10n);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].selection, ProductCategorySelection(AllProductCategories{}));
  EXPECT_EQ(entries[0].label, std::string(l10n->sTodos()));
  EXPECT_EQ(entries[1].selection, ProductCategorySelection(UncategorizedProducts{}));
  EXPECT_FALSE(entries[1].colour.has_value());
  EXPECT_EQ(entries[2].icon, ProductCategoryIcon::forName("Postres"));
  EXPECT_EQ(entries[2].colour, ProductCategoryIcon::colorForName("Postres"));
  EXPECT_EQ(entries[3].icon, IconCodes::localBar);
  EXPECT_EQ(entries[3].colour, Argb{0xFF00FF00});
  EXPECT_EQ(entries[3].selection, ProductCategorySelection(ProductsByCategory{"c2"}));
  // The limit belongs to the wide side: 600 already gets the side panel, 599 does not.
  EXPECT_FALSE(productSearchUsesSidePanel(599));
  EXPECT_TRUE(productSearchUsesSidePanel(600));
}

}  // namespace
}  // namespace tarvex
