// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The point of sale's three measures, in one run: a line added, a checkout
// and a search keystroke.
//
// Adding a product through the cart's state holder, as the sales screen's
// tap does: from the call to the published state with the line's new
// quantity (the stock reserved, the line stored, the audit entry started,
// the hand-over made). The goal is under 5 ms. The holder runs over a real
// database file in local mode, with a cart of `lines` other lines; between
// iterations, outside the timing, the rebuild that confirms the copy from the
// stored carts is let finish, so that builds do not pile up.
//
// The checkout from the payment dialog's confirmation to the published empty
// cart: processPayment over a cart of `lines` lines (every other one made in
// a preparation area, so the checkout sends it to the kitchen), in local
// mode, with every hand-over made. The goal is under 30 ms. The lines are put
// back and settled outside the timing.
//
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
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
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

void BM_AddToCartToNewState(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  BenchFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("cart.sqlite"), nullptr, false});
  auto interceptor = std::make_shared<SyncInterceptor>([] { return std::optional<UserRole>(UserRole::admin); });
  ProviderContainer container({databaseProvider.overrideWithValue(database),
                               syncInterceptorProvider.overrideWithValue(interceptor)});
  runOnMainLoop(database->users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
  for (int i = 0; i <= lines; ++i) {
    runOnMainLoop(database->products().insert(ProductsCompanion::insert(
        "Producto " + std::to_string(i), {.id = "p" + std::to_string(i), .unitaryPriceSell = 1.25, .stock = 1e12})));
  }
  container.read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana"});
  Subscription screen = container.listen(cartProvider, [](const CartState&) {});
  std::shared_ptr<CartNotifier> cart = container.read(cartProvider.notifier());
  testing::pumpUntilOrThrow([&] { return cart->state().cart && !cart->state().cart->activeInstance().id.empty(); }, 5s,
                            "the first cart");
  auto productOf = [&](int i) {
    return ProductViewModel::fromProduct(*runOnMainLoop(database->productsDao().getProductById("p" + std::to_string(i))),
                                         std::nullopt, false);
  };
  for (int i = 1; i <= lines; ++i) runOnMainLoop(cart->addToCart(productOf(i)));
  settle(*cart);
  const ProductViewModel tapped = productOf(0);

  for (auto _ : state) {
    const std::int64_t before = quantityOf(*cart, tapped.id);
    runOnMainLoop(cart->addToCart(tapped));
    if (quantityOf(*cart, tapped.id) != before + 1) state.SkipWithError("the new quantity was not published");
    state.PauseTiming();
    settle(*cart);
    state.ResumeTiming();
  }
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
