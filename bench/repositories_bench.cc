// links: tarvex_repositories
// SPDX-License-Identifier: MIT
// The checkout of a 10-line cart (half the products with a two-ingredient
// recipe) through LocalSalesRepository, as the cart's state holder calls it,
// beside the same checkout through SalesDao directly: what the repository
// layer adds. Both run on the same database file, on two carts of their own,
// in turns (the order swapped every iteration); the counters give the median
// of each side and their ratio. synced:1 with "PRAGMA synchronous = FULL"
// (the program's setting), synced:0 with OFF, which leaves only the cost of
// the statements and of the trips to the worker.
// BM_HandedOverCheckout does the same with the process's own interceptor in
// local (mode:0) and server mode (mode:1): the checkout's hand-overs, their
// audit entries and, on a server, their change-log rows in the checkout's own
// transaction (no server runs, so no change event leaves), synchronous = FULL.
// Between iterations, outside the timing, both carts get their lines back
// and the paid pre-sales are removed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checkout_shop.h"
#include "core/utils/uuid.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "core/providers/provider_container.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/sync/sync_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/sales/local_sales_repository.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

const std::vector<bench::BenchCart> kCarts = {{"repository", "repository-first"}, {"dao", "dao-first"}};

Checkout cartCheckout(const std::string& cartId, const std::string& preSaleId) {
  return {.sale = bench::checkoutSale("ana"), .cartInstanceId = cartId, .preSaleId = preSaleId};
}

void BM_RepositoryCheckout(benchmark::State& state) {
  const bool synced = state.range(0) == 1;
  BenchFolder folder;
  auto db = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  runOnMainLoop(db->customStatement(synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = OFF"));
  runOnMainLoop(db->customStatement("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')"));
  for (const std::string& sql : bench::checkoutShopSql("ana", kCarts)) runOnMainLoop(db->customStatement(sql));
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(db, &db->salesDao()),
                                  std::make_shared<SyncInterceptor>(nullptr), [] { return std::nullopt; });

  std::string repositoryPreSale = "repository-first";
  std::string daoPreSale = "dao-first";
  bench::TimedInTurns turns;
  for (auto _ : state) {
    runOnMainLoop(db->customStatement(bench::refillCartsSql(kCarts)));
    Checkout viaRepository = cartCheckout("repository", repositoryPreSale);
    Checkout viaDao = cartCheckout("dao", daoPreSale);
    state.SetIterationTime(turns.run(
        [&] { repositoryPreSale = runOnMainLoop(repository.checkout(std::move(viaRepository))).preSaleId; },
        [&] { daoPreSale = runOnMainLoop(db->salesDao().checkout(std::move(viaDao))).preSaleId; }));
  }
  state.counters["repository_us"] = turns.firstMedian();
  state.counters["dao_us"] = turns.secondMedian();
  state.counters["ratio"] = turns.ratio();
  runOnMainLoop(db->close());
}
BENCHMARK(BM_RepositoryCheckout)->ArgName("synced")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseManualTime();

void BM_HandedOverCheckout(benchmark::State& state) {
  const bool server = state.range(0) == 1;
  BenchFolder folder;
  auto db = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  runOnMainLoop(db->customStatement("PRAGMA synchronous = FULL"));
  runOnMainLoop(db->customStatement("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')"));
  for (const std::string& sql : bench::checkoutShopSql("ana", kCarts)) runOnMainLoop(db->customStatement(sql));
  const std::string prefs = folder.file("prefs");
  ProviderContainer container({databaseProvider.overrideWithValue(db),
                               preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = UserRole::admin});
  if (server) container.read(syncModeProvider.notifier())->setServerMode();
  LocalSalesRepository repository(std::shared_ptr<SalesDao>(db, &db->salesDao()), container.read(syncInterceptorProvider),
                                  [] { return std::nullopt; });

  std::string repositoryPreSale = "repository-first";
  std::string daoPreSale = "dao-first";
  bench::TimedInTurns turns;
  for (auto _ : state) {
    runOnMainLoop(db->customStatement(bench::refillCartsSql(kCarts)));
    Checkout viaRepository = cartCheckout("repository", repositoryPreSale);
    Checkout viaDao = cartCheckout("dao", daoPreSale);
    state.SetIterationTime(turns.run(
        [&] { repositoryPreSale = runOnMainLoop(repository.checkout(std::move(viaRepository))).preSaleId; },
        [&] { daoPreSale = runOnMainLoop(db->salesDao().checkout(std::move(viaDao))).preSaleId; }));
  }
  state.counters["handed_over_us"] = turns.firstMedian();
  state.counters["dao_us"] = turns.secondMedian();
  state.counters["ratio"] = turns.ratio();
  runOnMainLoop(db->close());
}
BENCHMARK(BM_HandedOverCheckout)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
