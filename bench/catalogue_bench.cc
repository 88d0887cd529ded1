// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The catalogue's per-keystroke measures over a real database file holding
// 500 ingredients, each with a picture, and 5,000 products:
//
// - the ingredients screen's search: from the panel's new query to the
//   filtered list its grid shows. The ingredients are read once (without
//   decoding a picture: the cards load their own); a keystroke filters what
//   was read. The goal is under 10 ms.
// - the inventory item search field of the recipe editor and the purchase
//   dialog: the entries offered for a text over 5,500 products and
//   ingredients, names compared without case and accents.
//
// And the products screen's state over the demo café (bench/demo_shop.h),
// its products stored with their pictures, read as the products view reads
// it: the list of key "ProductsRoute" with the inactive products, the
// categories of its side panel, and the main picture of each tile of the
// grid's first page:
//
// - ProductsViewListOpen: from a container with nothing built to the first
//   full list (goal: under 200 ms). pictures_ms is the time until the first
//   page's pictures have arrived too; peak_rss_MB the largest growth of the
//   process's peak resident set from the opening until the list and those
//   pictures are held (see PeakMemory; goal: under 100 MB).
// - ProductsViewKeystroke: from a new query to the list filtered for it, the
//   catalogue already read (goal: under 16 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/tables/ingredients.h"
#include "demo_shop.h"
#include "presentation/ingredients/ingredients_search.h"
#include "presentation/product_search/products_search_providers.h"
#include "presentation/stocks/inventory_item_search.h"
#include "repositories/images/entity_images_providers.h"
#include "repositories/product_categories/product_category_repository_provider.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using namespace std::chrono_literals;

const std::vector<std::string> kCatalogueQueries{"", "c", "ca", "caf", "cafe", "caf", "ca", "c", "", "le", "lec"};

void BM_IngredientSearchKeystroke(benchmark::State& state) {
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("catalogue.sqlite"), nullptr, false});
  ProviderContainer container({databaseProvider.overrideWithValue(database)});
  const ImageList picture(std::vector<Bytes>{Bytes(20000, 7)});
  for (int i = 0; i < 500; ++i) {
    const std::string name = (i % 3 == 0 ? "Café " : i % 3 == 1 ? "Leche " : "Azúcar ") + std::to_string(i);
    runOnMainLoop(database->ingredients().insert(IngredientsCompanion::insert(
        name, 1.5, 10, 1, UnitType::kg, {.id = "i" + std::to_string(i), .images = picture})));
  }
  const std::string panel = "bench-panel";
  auto held = container.listen(ingredientsSearchProvider(panel), [](const auto&) {});
  testing::pumpUntilOrThrow([&] { return container.read(ingredientsSearchProvider(panel)).hasValue(); }, 10s,
                            "the ingredient list");
  std::size_t step = 0;
  for (auto _ : state) {
    const std::string& query = kCatalogueQueries[step++ % kCatalogueQueries.size()];
    container.read(ingredientsSearchQueryProvider(panel).notifier())->set(query);
    testing::pumpUntilOrThrow([&] { return container.read(ingredientsSearchProvider(panel)).hasValue(); }, 5s,
                              "the filtered list");
    benchmark::DoNotOptimize(container.read(ingredientsSearchProvider(panel)).value().size());
  }
  held = Subscription();
  runOnMainLoop(database->close());
}
BENCHMARK(BM_IngredientSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_InventoryItemSearchFieldMatches(benchmark::State& state) {
  std::vector<InventoryItemViewModel> items;
  for (int i = 0; i < 5000; ++i) {
    ProductViewModel product;
    product.id = "p" + std::to_string(i);
    product.name = (i % 2 == 0 ? "Café con leche " : "Pan dulce ") + std::to_string(i);
    items.emplace_back(std::move(product));
  }
  for (int i = 0; i < 500; ++i) {
    IngredientViewModel ingredient;
    ingredient.id = "i" + std::to_string(i);
    ingredient.name = "Azúcar " + std::to_string(i);
    items.emplace_back(std::move(ingredient));
  }
  std::size_t step = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(matchingInventoryItems(items, kCatalogueQueries[step++ % kCatalogueQueries.size()]).size());
  }
}
BENCHMARK(BM_InventoryItemSearchFieldMatches)->Unit(benchmark::kMillisecond);

struct DemoCatalogue {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> db = bench::buildDemoShop(folder.file("demo.sqlite"));
  double products = 0;
  double withPictures = 0;

  DemoCatalogue() {
    const auto counts = runOnMainLoop(db->customSelect("SELECT COUNT(*), COUNT(images) FROM products"));
    products = static_cast<double>(std::get<std::int64_t>(counts.at(0).at(0)));
    withPictures = static_cast<double>(std::get<std::int64_t>(counts.at(0).at(1)));
  }
};

DemoCatalogue& demoCatalogue() {
  static DemoCatalogue shop;
  return shop;
}

// What the products view asks for (features/products/products_view.cc and
// the product search it holds); the grid lays its tiles out 60 at a time.
const ProductsSearchArgs kProductsViewList{"ProductsRoute", /*showInactive=*/true};
constexpr std::size_t kProductsViewFirstPage = 60;

/// The products view's subscriptions over one container, counting the lists it is given.
class ProductsViewState {
 public:
  explicit ProductsViewState(ProviderContainer& container) : container_(container) {
    categories_ = container_.listen(productCategoriesStreamProvider, [](const auto&) {});
    list_ = container_.listen(productsSearchProvider(kProductsViewList),
                              [this](const AsyncValue<ProductMatches>& products) {
                                if (products.hasValue()) ++lists_;
                              });
  }

  void waitForList(int after, const char* what) {
    testing::pumpUntilOrThrow([&] { return lists_ > after; }, 10s, what);
  }
  int lists() const { return lists_; }
  std::vector<ProductViewModel> list() {
    return container_.read(productsSearchProvider(kProductsViewList)).value().toVector();
  }

  /// The main picture of each tile of the first page, as the tiles ask for it; how many arrived with bytes.
  std::size_t loadFirstPagePictures() {
    const std::vector<ProductViewModel> products = list();
    const std::size_t page = std::min(products.size(), kProductsViewFirstPage);
    for (std::size_t i = 0; i < page; ++i) {
      pictures_.push_back(container_.listen(
          entityImageBytesProvider(EntityImageKey{products[i].id, EntityType::product, 0}),
          [this](const AsyncValue<std::optional<Bytes>>& picture) {
            if (picture.isLoading()) return;
            ++picturesArrived_;
            if (picture.hasValue() && picture.value()) ++picturesWithBytes_;
          },
          {}, true));
    }
    testing::pumpUntilOrThrow([&] { return picturesArrived_ >= page; }, 10s, "the first page's pictures");
    return picturesWithBytes_;
  }

 private:
  ProviderContainer& container_;
  int lists_ = 0;
  std::size_t picturesArrived_ = 0;
  std::size_t picturesWithBytes_ = 0;
  Subscription categories_;
  Subscription list_;
  std::vector<Subscription> pictures_;
};

void BM_ProductsViewListOpen(benchmark::State& state) {
  DemoCatalogue& shop = demoCatalogue();
  double peak = 0;
  std::vector<double> picturesMs;
  std::size_t rows = 0;
  std::size_t pictures = 0;
  for (auto _ : state) {
    auto container =
        std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(shop.db)});
    {
      bench::PeakMemory memory;
      const auto start = std::chrono::steady_clock::now();
      ProductsViewState view(*container);
      view.waitForList(0, "the product list");
      const auto listed = std::chrono::steady_clock::now();
      pictures = view.loadFirstPagePictures();
      picturesMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      peak = std::max(peak, memory.growthMegabytes());
      rows = view.list().size();
      state.SetIterationTime(std::chrono::duration<double>(listed - start).count());
    }
    container.reset();
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["products"] = shop.products;
  state.counters["with_pictures"] = shop.withPictures;
  state.counters["page_pictures"] = static_cast<double>(pictures);
  state.counters["pictures_ms"] = bench::percentile(picturesMs, 0.5);
  state.counters["peak_rss_MB"] = peak;
}
BENCHMARK(BM_ProductsViewListOpen)->Unit(benchmark::kMillisecond)->UseManualTime();

// Typed and erased again, each query another than the one before (the view
// opens on the empty one).
const std::vector<std::string> kProductsViewQueries{"l", "la", "lat", "latt", "latte", "latt", "lat", "la", "l", "",
                                                    "i", "ic", "ice", "iced", "iced ", "iced l", "iced", "ic", "i", ""};

void BM_ProductsViewKeystroke(benchmark::State& state) {
  ProviderContainer container({databaseProvider.overrideWithValue(demoCatalogue().db)});
  ProductsViewState view(container);
  view.waitForList(0, "the product list");
  std::size_t step = 0;
  for (auto _ : state) {
    const int before = view.lists();
    container.read(productsSearchQueryProvider(kProductsViewList.instanceId).notifier())
        ->set(kProductsViewQueries[step++ % kProductsViewQueries.size()]);
    view.waitForList(before, "the filtered list");
    benchmark::DoNotOptimize(view.lists());
  }
}
BENCHMARK(BM_ProductsViewKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
