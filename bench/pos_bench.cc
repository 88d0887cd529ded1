// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The point of sale's three measures, in one run: a line added, a checkout
// and a search keystroke.
//
// Adding a product through the cart's state holder, as the sales screen's
// tap does: from the call to the published state with the line's new
// quantity (the stock reserved, the line stored, the audit entry started,
// the hand-over made). The goal is under 5 ms. The holder runs over a real
// database file in local mode holding the catalogue of 50,000 products below,
// with the sales screen's search list open over it and a cart of `lines`
// other lines; between iterations, outside the timing, the rebuild that
// confirms the copy from the stored carts and the search list's following of
// the new stock are let finish, so that builds do not pile up. The counter
// list_ms is the median from the call to the search list showing the new
// stock.
//
// The checkout from the payment dialog's confirmation to the published empty
// cart: processPayment over a cart of `lines` lines (every other one made in
// a preparation area, so the checkout sends it to the kitchen), in local
// mode, with every hand-over made. The goal is under 30 ms. The lines are put
// back and settled outside the timing.
//
// The same checkout against the data layer's own, in one run, in local,
// server and client mode (BM_CheckoutHolderAgainstDao, mode:0 local, 1
// server, 2 client against a real sync server on loopback): the cart of
// checkout_shop.h (ten products, half with a two-ingredient recipe, two
// units each, no preparation area) paid through the state holder, until
// processPayment answers with the emptied cart published, beside
// SalesDao::checkout of the same cart on the same database (the server's on
// a client), in turns, the order swapped each time. The counters give both
// medians, their ratio (goal: 1.3 at most) and the worker jobs each side sent
// (every worker of the process counts: on a client the server's and the
// replica's too). The holder's cart is filled by its own additions and let
// settle outside the timing; the data layer's by a statement.
//
// The product search of the sales screen, per keystroke: from the query's
// new text to the filtered list the grid shows, over a catalogue of 50,000
// or 200,000 products on a real database file (a third of them in one
// category, every tenth inactive), with the sales screen's cart open. The
// catalogue is read once; a keystroke filters what was read. The goal is
// under 2 ms at 200,000. Each iteration types the next step of a cycle of
// queries (growing, then deleted back to empty), with and without a category
// chosen, in turns with a hand-written loop of the same answer over the
// catalogue's normalized texts (program_ms, hand_written_ms, ratio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checkout_shop.h"
#include "search_catalogue.h"
#include "core/async/worker.h"
#include "core/platform/user_folders.h"
#include "core/security/password_hasher.h"
#include "data/daos/sales_dao.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/fed_connectivity.h"
#include "network/providers/quiet_discovery.h"
#include "network/providers/remote_image_providers.h"
#include "network/providers/sync_client_session.h"
#include "network/server/transport/websocket_server.h"
#include "network/sync/sync_operation_mode.h"
#include "support/manual_clock.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/daos/products_dao.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "data/tables/areas.h"
#include "data/tables/products.h"
#include "data/tables/working_turns.h"
#include "data/tables/users.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/pos/cart_providers.h"
#include "presentation/product_search/products_search_providers.h"
#include "core/utils/text_normalizer.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using namespace std::chrono_literals;

std::int64_t quantityOf(const CartNotifier& cart, const std::string& productId) {
  if (!cart.state().cart) return 0;
  for (const CartItemViewModel& line : cart.state().cart->activeInstance().items) {
    if (line.product.id == productId) return line.quantity;
  }
  return 0;
}

void settle(CartNotifier& cart) {
  testing::pumpUntilOrThrow([&] { return !cart.state().isLoading && cart.state().hasValue(); }, 5s, "the cart");
}

// The catalogue of both measures (search_catalogue.h).
constexpr int kSearchBenchProducts = 50000;

const ProductsSearchArgs kSalesScreenList{"PosRoute", false};

void waitForSalesScreenList(ProviderContainer& container, int products = kSearchBenchProducts) {
  testing::pumpUntilOrThrow(
      [&] {
        const auto list = container.read(productsSearchProvider(kSalesScreenList));
        return list.hasValue() && list.value().size() == static_cast<std::size_t>(bench::activeOfSearchCatalogue(products));
      },
      120s, "the catalogue");
}

/// The stock the sales screen's search list shows for the product.
double listedStockOf(ProviderContainer& container, const std::string& productId) {
  const auto list = container.read(productsSearchProvider(kSalesScreenList));
  if (!list.hasValue()) return -1;
  for (const ProductViewModel& product : list.value()) {
    if (product.id == productId) return product.stock;
  }
  return -1;
}

void BM_AddToCartToNewState(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("cart.sqlite"), nullptr, false});
  auto interceptor = std::make_shared<SyncInterceptor>([] { return std::optional<UserRole>(UserRole::admin); });
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               syncInterceptorProvider.overrideWithValue(interceptor)});
  runOnMainLoop(database->users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
  bench::fillSearchCatalogue(*database, kSearchBenchProducts);
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
  Subscription screen = container.listen(cartProvider, [](const CartState&) {});
  Subscription grid = container.listen(productsSearchProvider(kSalesScreenList), [](const auto&) {});
  std::shared_ptr<CartNotifier> cart = container.read(cartProvider.notifier());
  testing::pumpUntilOrThrow([&] { return cart->state().cart && !cart->state().cart->activeInstance().id.empty(); }, 5s,
                            "the first cart");
  waitForSalesScreenList(container);
  // Active products: every tenth one is not.
  auto productOf = [&](int i) {
    return ProductViewModel::fromProduct(*runOnMainLoop(database->productsDao().getProductById("p" + std::to_string(i))),
                                         std::nullopt, false);
  };
  for (int i = 2; i < lines + 2; ++i) runOnMainLoop(cart->addToCart(productOf(i)));
  settle(*cart);
  const ProductViewModel tapped = productOf(1);
  testing::pumpUntilOrThrow([&] { return listedStockOf(container, tapped.id) == tapped.stock; }, 60s,
                            "the listed stock");

  std::vector<double> toList;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t before = quantityOf(*cart, tapped.id);
    runOnMainLoop(cart->addToCart(tapped));
    if (quantityOf(*cart, tapped.id) != before + 1) state.SkipWithError("the new quantity was not published");
    state.PauseTiming();
    const double stock = tapped.stock - static_cast<double>(before + 1);
    testing::pumpUntilOrThrow([&] { return listedStockOf(container, tapped.id) == stock; }, 60s, "the listed stock");
    toList.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    settle(*cart);
    state.ResumeTiming();
  }
  state.counters["list_ms"] = bench::percentile(toList, 0.5);
  grid.cancel();
  screen.cancel();
  runOnMainLoop(database->close());
}
BENCHMARK(BM_AddToCartToNewState)->Arg(0)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckoutToEmptiedCart(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("checkout.sqlite"), nullptr, false});
  auto interceptor = std::make_shared<SyncInterceptor>([] { return std::optional<UserRole>(UserRole::admin); });
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               syncInterceptorProvider.overrideWithValue(interceptor), kitchenOrderServiceOverride()});
  runOnMainLoop(database->users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
  runOnMainLoop(database->workingTurns().insert(
      WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  runOnMainLoop(database->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  for (int i = 0; i < lines; ++i) {
    std::optional<std::string> area;
    if (i % 2 == 0) area = "kitchen";
    runOnMainLoop(database->products().insert(ProductsCompanion::insert(
        "Producto " + std::to_string(i),
        {.id = "p" + std::to_string(i), .unitaryPriceSell = 1.25, .stock = 1e12, .areaId = area})));
  }
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
  Subscription screen = container.listen(cartProvider, [](const CartState&) {});
  std::shared_ptr<CartNotifier> cart = container.read(cartProvider.notifier());
  testing::pumpUntilOrThrow([&] { return cart->state().cart && !cart->state().cart->activeInstance().id.empty(); }, 5s,
                            "the first cart");
  std::vector<ProductViewModel> products;
  for (int i = 0; i < lines; ++i) {
    products.push_back(ProductViewModel::fromProduct(
        *runOnMainLoop(database->productsDao().getProductById("p" + std::to_string(i))), std::nullopt, false));
  }

  for (auto _ : state) {
    state.PauseTiming();
    for (const ProductViewModel& product : products) runOnMainLoop(cart->addToCart(product));
    settle(*cart);
    const double total = cart->state().cart->activeInstance().grandTotal();
    state.ResumeTiming();
    const std::optional<std::string> saleId = runOnMainLoop(
        cart->processPayment(CartNotifier::Payment{.method = "cash", .amountPaid = total, .total = total}));
    if (!saleId || !cart->state().cart->activeInstance().items.empty()) state.SkipWithError("the cart was not sold");
    state.PauseTiming();
    settle(*cart);
    state.ResumeTiming();
  }
  screen.cancel();
  runOnMainLoop(database->close());
}
BENCHMARK(BM_CheckoutToEmptiedCart)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shop of checkout_shop.h for the cashier "u-ana" (her own cart is made
// by the state holder), and the data layer's cart "dao-cart" of "u-bob".
void seedHolderBenchShop(AppDatabase& database) {
  runOnMainLoop(database.users().insert(
      UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = std::string("u-ana"), .role = UserRole::admin})));
  runOnMainLoop(database.users().insert(UsersCompanion::insert("bob", "x", {.id = std::string("u-bob")})));
  for (const std::string& sql : bench::checkoutShopSql("u-bob", {{"dao-cart", "dao-first"}})) {
    runOnMainLoop(database.customStatement(sql));
  }
}

// A client terminal's container against `server`, signed in as "ana" and loaded.
struct BenchClientTerminal {
  BenchClientTerminal(const BenchFolder& folder, const WebSocketServer& server)
      : database(std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("client.sqlite"), nullptr, false})) {
    const std::string prefs = folder.file("client-prefs");
    const std::string support = folder.file("client-support");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        testing::quietDiscovery(clock),
        syncClientOptionsProvider.overrideWithValue(SyncClientOptions{.clock = clock, .locale = [] { return "es"; }}),
        remoteImageServiceSettingsProvider.overrideWithValue(
            RemoteImageServiceSettings{.applicationSupportFolder = support, .http = {}}),
        networkConnectivityProvider.overrideWithValue(std::shared_ptr<NetworkConnectivity>(connectivity)),
        userFoldersProvider.overrideWithValue(
            UserFolders{.applicationSupport = support, .documents = std::nullopt, .temporary = std::nullopt}),
    });
    auto holder = container->read(syncClientProvider.notifier());
    runOnMainLoop(holder->connect(ChosenSyncServer{"ws://127.0.0.1:" + std::to_string(server.port()) + "/ws", "Caja",
                                                   server.certificateFingerprint()}));
    runOnMainLoop(holder->remoteLogin("ana", "secret"));
    runOnMainLoop(holder->syncInitialData());
    container->read(syncModeProvider.notifier())->setClientMode();
  }
  ~BenchClientTerminal() {
    container.reset();
    testing::pumpUntil([] { return false; }, 50ms);  // the closing handshakes
    runOnMainLoop(database->close());
  }

  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::shared_ptr<testing::FedConnectivity> connectivity = std::make_shared<testing::FedConnectivity>();
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
};

void BM_CheckoutHolderAgainstDao(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  BenchFolder folder;
  auto server = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), nullptr, false});
  seedHolderBenchShop(*server);
  std::unique_ptr<WebSocketServer> sync;
  std::unique_ptr<BenchClientTerminal> client;
  std::unique_ptr<ProviderContainer> local;
  ProviderContainer* container = nullptr;
  if (mode == 2) {
    WebSocketServerOptions options;
    options.port = 0;
    options.dataFolder = folder.file("server-data");
    sync = std::make_unique<WebSocketServer>(server, nullptr, nullptr, std::nullopt, std::move(options));
    runOnMainLoop(sync->start());
    client = std::make_unique<BenchClientTerminal>(folder, *sync);
    container = client->container.get();
  } else {
    const std::string prefs = folder.file("prefs");
    local = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(server),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
    container = local.get();
    if (mode == 1) container->read(syncModeProvider.notifier())->setServerMode();
  }
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  Subscription screen = container->listen(cartProvider, [](const CartState&) {});
  std::shared_ptr<CartNotifier> cart = container->read(cartProvider.notifier());
  testing::pumpUntilOrThrow([&] { return cart->state().cart && !cart->state().cart->activeInstance().id.empty(); }, 10s,
                            "the first cart");
  std::vector<ProductViewModel> products;
  for (int i = 0; i < bench::kCheckoutLines; ++i) {
    products.push_back(ProductViewModel::fromProduct(
        *runOnMainLoop(server->productsDao().getProductById(bench::checkoutProductId(i))), std::nullopt, false));
  }
  auto settled = [&] { return !cart->state().isLoading && cart->state().hasValue(); };

  std::string daoPreSale = "dao-first";
  std::vector<double> holderTimes;
  std::vector<double> daoTimes;
  std::uint64_t holderJobs = 0;
  std::uint64_t daoJobs = 0;
  bool holderFirst = true;
  for (auto _ : state) {
    for (const ProductViewModel& product : products) {
      for (int unit = 0; unit < 2; ++unit) runOnMainLoop(cart->addToCart(product));
    }
    testing::pumpUntilOrThrow(
        [&] { return settled() && cart->state().cart->activeInstance().items.size() == products.size(); }, 10s,
        "the filled cart");
    runOnMainLoop(server->customStatement(bench::refillCartsSql({{"dao-cart", daoPreSale}})));
    const double total = cart->state().cart->activeInstance().grandTotal();

    auto holderSide = [&] {
      const std::uint64_t before = Worker::jobsSent();
      const auto start = std::chrono::steady_clock::now();
      const std::optional<std::string> saleId =
          runOnMainLoop(cart->processPayment(CartNotifier::Payment{.method = "cash", .amountPaid = total, .total = total}));
      holderTimes.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      holderJobs += Worker::jobsSent() - before;
      if (!saleId || !cart->state().cart->activeInstance().items.empty()) state.SkipWithError("the cart was not sold");
      testing::pumpUntilOrThrow(settled, 10s, "the emptied cart");
    };
    auto daoSide = [&] {
      const std::uint64_t before = Worker::jobsSent();
      const auto start = std::chrono::steady_clock::now();
      daoPreSale = runOnMainLoop(server->salesDao().checkout(Checkout{
          .sale = bench::checkoutSale("u-bob"), .cartInstanceId = "dao-cart", .preSaleId = daoPreSale})).preSaleId;
      daoTimes.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      daoJobs += Worker::jobsSent() - before;
    };
    if (holderFirst) {
      holderSide();
      daoSide();
    } else {
      daoSide();
      holderSide();
    }
    holderFirst = !holderFirst;
    state.SetIterationTime((holderTimes.back() + daoTimes.back()) / 1e6);
  }
  const double iterations = static_cast<double>(state.iterations());
  const double holderMedian = bench::percentile(holderTimes, 0.5);
  const double daoMedian = bench::percentile(daoTimes, 0.5);
  state.counters["holder_us"] = holderMedian;
  state.counters["dao_us"] = daoMedian;
  state.counters["ratio"] = daoMedian > 0 ? holderMedian / daoMedian : 0.0;
  state.counters["holder_jobs"] = static_cast<double>(holderJobs) / iterations;
  state.counters["dao_jobs"] = static_cast<double>(daoJobs) / iterations;
  screen.cancel();
  cart.reset();
  client.reset();
  local.reset();
  if (sync) sync->dispose();
  runOnMainLoop(server->close());
}
BENCHMARK(BM_CheckoutHolderAgainstDao)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The anchor of a keystroke: the same answer by a plain loop over the
// catalogue's normalized texts, as one would write it by hand.
std::size_t handWrittenMatches(const ProductCatalogue& catalogue, const std::string& query, bool withCategory) {
  const std::string needle = TextNormalizer::normalize(query);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const ProductCatalogueEntry& entry = catalogue[i];
    if (!entry.product.active) continue;
    if (withCategory && entry.product.categoryId != std::optional<std::string>("drinks")) continue;
    if (entry.normalizedName.find(needle) != std::string::npos || entry.normalizedCode.find(needle) != std::string::npos)
      ++matches;
  }
  return matches;
}

// Args: products, with the category "drinks" chosen (1) or all (0).
void BM_ProductSearchKeystroke(benchmark::State& state) {
  const int products = static_cast<int>(state.range(0));
  const bool withCategory = state.range(1) != 0;
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("search.sqlite"), nullptr, false});
  auto interceptor = std::make_shared<SyncInterceptor>([] { return std::optional<UserRole>(UserRole::admin); });
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               syncInterceptorProvider.overrideWithValue(interceptor)});
  runOnMainLoop(database->users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
  bench::fillSearchCatalogue(*database, products);
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
  Subscription screen = container.listen(cartProvider, [](const CartState&) {});
  const ProductsSearchArgs args = kSalesScreenList;
  Subscription grid = container.listen(productsSearchProvider(args), [](const auto&) {});
  waitForSalesScreenList(container, products);
  if (withCategory) container.read(productsSearchCategoryProvider("PosRoute").notifier())->select(ProductsByCategory{"drinks"});
  const std::shared_ptr<const ProductCatalogue> catalogue = container.read(productCatalogueProvider).value();

  const std::vector<std::string> typed{"c", "ca", "caf", "cafe", "cafe ", "cafe n", "cafe nu", "cafe num",
                                       "cafe nu", "cafe n", "cafe ", "cafe", "caf", "ca", "c", ""};
  auto query = container.read(productsSearchQueryProvider("PosRoute").notifier());
  std::size_t step = 0;
  bench::TimedInTurns turns;
  for (auto _ : state) {
    // Each round of the cycle types the word anew: what earlier rounds left
    // remembered is forgotten, the round's own keystrokes narrow each other.
    if (step % typed.size() == 0) {
      state.PauseTiming();
      catalogue->remembered.clear();
      state.ResumeTiming();
    }
    const std::string& text = typed[step++ % typed.size()];
    std::size_t shown = 0;
    std::size_t anchored = 0;
    state.SetIterationTime(turns.run(
        [&] {
          query->set(text);
          const auto list = container.read(productsSearchProvider(args));
          shown = list.hasValue() ? list.value().size() : 0;
        },
        [&] { anchored = handWrittenMatches(*catalogue, text, withCategory); }));
    if (shown != anchored) {
      state.SkipWithError("the list and the hand-written loop disagree");
      break;
    }
  }
  state.counters["program_ms"] = turns.firstMedian() / 1000.0;
  state.counters["program_max_ms"] = turns.firstMax() / 1000.0;
  state.counters["hand_written_ms"] = turns.secondMedian() / 1000.0;
  state.counters["ratio"] = turns.ratio();
  grid.cancel();
  screen.cancel();
  runOnMainLoop(database->close());
}
BENCHMARK(BM_ProductSearchKeystroke)
    ->ArgNames({"products", "category"})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({200000, 0})
    ->Args({200000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
