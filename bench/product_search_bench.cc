// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The product search of the sales screen, per keystroke: from the query's
// new text to the filtered list the grid shows, over a catalogue of 5,000
// products on a real database file (a third of them in one category, every
// tenth inactive). The catalogue is read once; a keystroke filters what was
// read. The goal is under 10 ms. Each iteration types the next step of a
// cycle of queries (growing, then deleted back to empty), with and without
// a category chosen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "presentation/product_search/products_search_providers.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using namespace std::chrono_literals;

constexpr int kSearchBenchProducts = 5000;

const char* const kSearchBenchWords[] = {"Café", "Té", "Jugo", "Pan", "Galleta", "Empanada", "Agua", "Torta"};

void fillSearchBenchCatalogue(AppDatabase& database) {
  runOnMainLoop(database.runInTransaction({"product_categories", "products"}, [](DatabaseSession& session) {
    session.execute("INSERT INTO product_categories (id, name) VALUES ('drinks', 'Bebidas')");
    for (int i = 0; i < kSearchBenchProducts; ++i) {
      const std::string name = std::string(kSearchBenchWords[i % 8]) + " número " + std::to_string(i);
      const sqlite::SqlValue values[] = {
          sqlite::SqlValue("p" + std::to_string(i)), sqlite::SqlValue(name),
          sqlite::SqlValue("CODE-" + std::to_string(100000 + i)),
          i % 3 == 0 ? sqlite::SqlValue(std::string("drinks")) : sqlite::SqlValue(nullptr),
          sqlite::SqlValue(static_cast<std::int64_t>(i % 10 != 0))};
      session.execute(
          "INSERT INTO products (id, name, code, unitary_price_sell, stock, category_id, active) "
          "VALUES (?, ?, ?, 2.5, 10, ?, ?)",
          values);
    }
  }));
}

void BM_ProductSearchKeystroke(benchmark::State& state) {
  const bool withCategory = state.range(0) != 0;
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("search.sqlite"), nullptr, false});
  fillSearchBenchCatalogue(*database);
  ProviderContainer container({databaseProvider.overrideWithValue(database)});
  const ProductsSearchArgs args{"PosRoute", false};
  Subscription grid = container.listen(productsSearchProvider(args), [](const auto&) {});
  testing::pumpUntilOrThrow(
      [&] {
        const auto list = container.read(productsSearchProvider(args));
        return list.hasValue() && list.value().size() == kSearchBenchProducts * 9 / 10;
      },
      20s, "the catalogue");
  if (withCategory) container.read(productsSearchCategoryProvider("PosRoute").notifier())->select(ProductsByCategory{"drinks"});

  const std::vector<std::string> typed{"c", "ca", "caf", "cafe", "cafe ", "cafe n", "cafe nu", "cafe num",
                                       "cafe nu", "cafe n", "cafe ", "cafe", "caf", "ca", "c", ""};
  auto query = container.read(productsSearchQueryProvider("PosRoute").notifier());
  std::size_t step = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    query->set(typed[step++ % typed.size()]);
    const auto list = container.read(productsSearchProvider(args));
    if (!list.hasValue()) {
      state.SkipWithError("no list after the keystroke");
      break;
    }
    shown += list.value().size();
  }
  benchmark::DoNotOptimize(shown);
  grid.cancel();
  runOnMainLoop(database->close());
}
BENCHMARK(BM_ProductSearchKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
