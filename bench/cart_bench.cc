// links: tarvex_presentation
// SPDX-License-Identifier: MIT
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
#include "data/tables/areas.h"
#include "data/tables/products.h"
#include "data/tables/working_turns.h"
#include "data/tables/users.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/pos/cart_providers.h"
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

}  // namespace

BENCHMARK_MAIN();
