// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The purchases and waste lists over the demo café (bench/demo_shop.h: 180
// days of trading built by the demo generator, with its suppliers'
// deliveries and its spoiled or damaged ingredients):
//   PurchasesListOpen      the list of every purchase, newest first
//   PurchasesKeystroke     the list again for one more typed character
//   WasteListOpen          every waste record, named after its item
//   WasteKeystroke         one more typed character, through the screen's provider
// Each list is one worker job awaited from the main loop, as the screens read
// them; the waste naming and search run on the main loop as the provider does.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "core/providers/provider_container.h"
#include "demo_shop.h"
#include "presentation/mermas/mermas_filter.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

struct RecordsShop {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> db = bench::buildDemoShop(folder.file("shop.sqlite"));
};

RecordsShop& recordsShop() {
  static RecordsShop shop;
  return shop;
}

void BM_PurchasesListOpen(benchmark::State& state) {
  AppDatabase& db = *recordsShop().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(db.run({}, [](DatabaseSession& s) { return PurchasesDao::watchAllPurchasesOn(s, {}); }));
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PurchasesListOpen)->Unit(benchmark::kMillisecond);

void BM_PurchasesKeystroke(benchmark::State& state) {
  AppDatabase& db = *recordsShop().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(db.run({}, [](DatabaseSession& s) {
      return PurchasesDao::watchAllPurchasesOn(s, {.searchQuery = "invoice bd"});
    }));
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_PurchasesKeystroke)->Unit(benchmark::kMillisecond);

std::vector<NamedMerma> namedWaste(AppDatabase& db, const std::string& search) {
  struct Read {
    std::vector<Merma> records;
    std::vector<Product> products;
    std::vector<Ingredient> ingredients;
  };
  Read read = runOnMainLoop(db.run({}, [](DatabaseSession& s) {
    return Read{MermasDao::watchAllMermasOn(s, {}), ProductsDao::getAllProductsOn(s), IngredientsDao::getAllOn(s)};
  }));
  const auto l10n = currentL10n();
  return searchNamedMermas(*l10n, nameMermas(*l10n, read.records, read.products, read.ingredients), search);
}

void BM_WasteListOpen(benchmark::State& state) {
  AppDatabase& db = *recordsShop().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = namedWaste(db, "");
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WasteListOpen)->Unit(benchmark::kMillisecond);

// Through the screen's provider, as a keystroke reaches it: the records are
// named once when the list opens, each new text only searches them.
void BM_WasteKeystroke(benchmark::State& state) {
  ProviderContainer container({databaseProvider.overrideWithValue(recordsShop().db)});
  auto keep = container.listen(filteredMermasWithNamesProvider, [](const AsyncValue<std::vector<NamedMerma>>&) {});
  auto settle = [&container] {
    while (!container.read(filteredMermasWithNamesProvider).hasValue()) g_main_context_iteration(nullptr, TRUE);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return container.read(filteredMermasWithNamesProvider).value().size();
  };
  settle();
  std::size_t rows = 0;
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    container.read(mermasFilterProvider.notifier())->setSearchQuery(longer ? "whole m" : "whole ");
    rows = settle();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_WasteKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
