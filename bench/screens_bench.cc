// links: tarvex_features
// SPDX-License-Identifier: MIT
// Screens that re-render by emptying a container and filling it again, shown
// in a real window, re-rendered 1,000 times each: the kitchen board (its area
// filter flipped between two areas of six orders each), the users page (its
// search flipped between every user and one) and a 20-line cart (two carts of
// twenty other lines in turns). The goal is a resident-memory growth below
// 2 MB over the 1,000 re-renders (counter rss_growth_MB, VmRSS after the
// allocator has given its free memory back, measured after 20 re-renders of
// warm-up). It needs a display:
//
//   xvfb-run -a build/test/bench/screens_bench
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <malloc.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/comandas_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/areas.h"
#include "data/tables/cart_instances.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "features/comandas/comanda_card.h"
#include "features/comandas/comandas_view.h"
#include "features/common/overlay/root_overlay.h"
#include "features/pos/cart_products_list.h"
#include "features/users/users_page.h"
#include "presentation/comandas/comanda_board.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/users/users_search.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using namespace std::chrono_literals;

// Re-renders within one benchmark iteration, and so the span that the growth counter covers.
constexpr int kRerenders = 1000;
// Even on purpose of the alternation: the screens choose their state by the parity of the index.
constexpr int kWarmUp = 20;

// Trimming first returns freed heap pages to the system, so the figure is closer to what is still
// held. The kernel reports kB: for "VmRSS: 204800 kB" the label's six characters are cut, stod
// skips the blanks and stops at the unit, and 204800 / 1024 gives 200. Without such a line the
// result is 0.
double residentMegabytes() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Dispatches whatever is ready on the default main context without blocking, and stops at the
// first pass that dispatches nothing.
void pumpPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Walks the widget tree depth first. Only mapped cards count, so a card that exists but is not
// shown does not satisfy a wait.
int countMappedCards(Gtk::Widget& widget) {
  int count = dynamic_cast<ComandaCard*>(&widget) != nullptr && widget.get_mapped() ? 1 : 0;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) count += countMappedCards(*child);
  }
  return count;
}

// The same walk, matching widget names; rfind with position 0 is a starts-with test, so
// "user-item-7" matches "user-item-".
int countNamedWithPrefix(Gtk::Widget& widget, const std::string& prefix) {
  int count = std::string(widget.get_name()).rfind(prefix, 0) == 0 && widget.get_mapped() ? 1 : 0;
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) count += countNamedWithPrefix(*child, prefix);
  }
  return count;
}

// A window as the application's: its child a RootOverlay holding the screen.
class ScreenWindow {
 public:
  // Returns once the screen is mapped or five seconds have passed. Mapping matters because the
  // counting helpers ignore unmapped widgets. The screen is only borrowed: callers keep it in a
  // unique_ptr and close this window before destroying it.
  explicit ScreenWindow(Gtk::Widget& screen) {
    window_.set_default_size(1280, 800);
    window_.add(overlay_);
    overlay_.setContent(screen);
    window_.show_all();
    testing::pumpUntil([&] { return screen.get_mapped(); }, 5s);
    pumpPending();
  }

 private:
  Gtk::Window window_;
  RootOverlay overlay_;
};

// Runs `rerender(i)` for the warm-up and then for the timed 1,000, and
// reports the resident growth over those 1,000.
void measureRerenders(benchmark::State& state, const std::function<void(int)>& rerender) {
  // The warm-up lets first-time allocations happen before the baseline is read, so they do not
  // count as growth.
  for (int i = 0; i < kWarmUp; ++i) rerender(i);
  const double before = residentMegabytes();
  // Numbering goes on at 20 instead of restarting, so the timed calls get 20 to 1019 and the
  // alternation continues unbroken from warm-up call 19.
  int round = kWarmUp;
  for (auto _ : state) {
    for (int i = 0; i < kRerenders; ++i) rerender(round++);
  }
  // The difference spans the whole timed loop. It stands for 1,000 re-renders only because each
  // benchmark is registered with Iterations(1).
  state.counters["rss_growth_MB"] = residentMegabytes() - before;
  state.counters["rerenders"] = kRerenders;
}

// The folder comes first so that its path exists when the database opens. There is no closing
// destructor: each benchmark closes the database itself, after its provider container is gone.
struct ShopData {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("screens.sqlite"), nullptr, false});
};

// Writes the shop through the tables and DAO, then flips the board's area filter. The nested
// blocks fix the teardown order: window, board, container, database.
void BM_KitchenBoardRerender(benchmark::State& state) {
  ShopData shop;
  AppDatabase& db = *shop.database;
  runOnMainLoop(db.users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
  runOnMainLoop(db.workingTurns().insert(WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  runOnMainLoop(db.areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  runOnMainLoop(db.areas().insert(AreasCompanion::insert("Barra", {.id = std::string("bar")})));
  for (const char* id : {"burger", "fries", "cola"})
    runOnMainLoop(db.products().insert(ProductsCompanion::insert(id, {.id = std::string(id)})));
  runOnMainLoop(db.cartInstances().insert(CartInstancesCompanion::insert("ana", "Mesa 12", {.id = std::string("cart")})));
  runOnMainLoop(db.preSales().insert(
      PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("presale"), .cartInstanceId = std::string("cart")})));
  // Even orders go to the kitchen and odd ones to the bar, six each. The wait below expects
  // exactly that number, so the two must change together.
  for (int i = 0; i < 12; ++i) {
    const std::vector<ComandaItemInput> items{{.productId = "burger", .quantity = 2}, {.productId = "fries", .quantity = 1}};
    runOnMainLoop(db.comandasDao().createComanda(i % 2 == 0 ? "kitchen" : "bar", items, "presale",
                                                 ComandaStatus::pendiente, "turn", {.priority = i}));
  }
  {
    // The container gets its own block so that it is destroyed before the database it was given is
    // closed.
    ProviderContainer container({databaseProvider.overrideWithValue(shop.database), kitchenOrderServiceOverride()});
    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = UserRole::admin});
    auto board = std::make_unique<ComandasView>(container);
    {
      ScreenWindow window(*board);
      auto filter = container.read(comandasFilterProvider.notifier());
      measureRerenders(state, [&](int i) {
        filter->setAreaId(i % 2 == 0 ? "kitchen" : "bar");
        // The filter's effect arrives through the main loop, so the loop is pumped until six cards
        // are mapped. SkipWithError marks the run as failed but does not leave the lambda or the
        // surrounding loop; after a failure in the warm-up the timed loop does not start.
        if (!testing::pumpUntil([&] { return countMappedCards(*board) == 6; }, 5s))
          state.SkipWithError("the board did not show the area's orders");
        // Finishes leftover work inside the re-render that caused it, so it does not spill into
        // the next one or into the memory reading.
        pumpPending();
      });
    }
    // The board goes while the container it was built on is still alive, and pumping then runs the
    // work its destruction left queued.
    board.reset();
    pumpPending();
  }
  runOnMainLoop(shop.database->close());
}
// One iteration holds all 1,000 re-renders, so the reported time is for the whole series. Real
// time is used because part of it is spent waiting rather than on this thread's CPU.
BENCHMARK(BM_KitchenBoardRerender)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Twenty users, the first an administrator and the rest cashiers, listed by a page whose search
// text is switched back and forth.
void BM_UsersPageRerender(benchmark::State& state) {
  ShopData shop;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "user-" + std::to_string(i);
    runOnMainLoop(shop.database->users().insert(
        UsersCompanion::insert("Usuario " + std::to_string(i), "x", {.id = id, .role = i == 0 ? UserRole::admin : UserRole::cashier})));
  }
  {
    ProviderContainer container({databaseProvider.overrideWithValue(shop.database)});
    auto page = std::make_unique<UsersPage>(container);
    {
      ScreenWindow window(*page);
      // The full list must be on screen before measuring starts, so that the first search narrows
      // a filled page.
      if (!testing::pumpUntil([&] { return countNamedWithPrefix(*page, "user-item-") == 20; }, 5s))
        state.SkipWithError("the users page did not list the users");
      auto query = container.read(usersSearchQueryProvider.notifier());
      measureRerenders(state, [&](int i) {
        const bool one = i % 2 == 0;
        // "Usuario 7" occurs in just one of the names "Usuario 0" to "Usuario 19"; "Usuario 1"
        // would also occur in 10 to 19. The empty text brings back all twenty.
        query->set(one ? "Usuario 7" : "");
        if (!testing::pumpUntil([&] { return countNamedWithPrefix(*page, "user-item-") == (one ? 1 : 20); }, 5s))
          state.SkipWithError("the users page did not follow the search");
        pumpPending();
      });
    }
    page.reset();
    pumpPending();
  }
  runOnMainLoop(shop.database->close());
}
BENCHMARK(BM_UsersPageRerender)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The prefix changes only the line ids: "a" gives a0 to a19, "b" gives b0 to b19. Cart id,
// products, prices and quantities (1, 2, 3, 1...) are equal, so swapping the carts replaces every
// line by id while the amount of content stays the same.
CartInstanceViewModel twentyLineCart(const std::string& prefix) {
  CartInstanceViewModel cart{.id = "cart", .name = "Cliente 1", .isActive = true};
  for (int i = 0; i < 20; ++i) {
    const std::string id = prefix + std::to_string(i);
    CartItemViewModel line;
    line.id = id;
    line.product.id = "p" + std::to_string(i);
    line.product.name = "Producto " + std::to_string(i);
    line.product.unitaryPriceSell = 2.5;
    line.quantity = 1 + i % 3;
    cart.items.push_back(std::move(line));
  }
  return cart;
}

// Needs no rows in the database, because the carts are built in memory and handed straight to the
// list.
void BM_TwentyLineCartRerender(benchmark::State& state) {
  ShopData shop;
  {
    ProviderContainer container({databaseProvider.overrideWithValue(shop.database)});
    auto list = std::make_unique<CartProductsList>(container, CartPanelActions{});
    const CartInstanceViewModel carts[] = {twentyLineCart("a"), twentyLineCart("b")};
    list->setCart(carts[0]);
    {
      ScreenWindow window(*list);
      measureRerenders(state, [&](int i) {
        // The list starts with carts[0], so index 0 must pick carts[1] for the first call to be a
        // real change; from there the two alternate.
        list->setCart(carts[(i + 1) % 2]);
        pumpPending();
      });
    }
    // Destroyed before the block ends, so the list is gone while the carts and the container still
    // exist.
    list.reset();
    pumpPending();
  }
  runOnMainLoop(shop.database->close());
}
BENCHMARK(BM_TwentyLineCartRerender)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Written out instead of BENCHMARK_MAIN because GTK must be running before any benchmark creates a
// widget. GTK and the benchmark library each take their own options out of argc and argv.
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  // gtk_init starts only the C library; this call sets up the gtkmm wrappers, which a Gtk::Main
  // object would otherwise do.
  Gtk::Main::init_gtkmm_internals();
  // Without animations, widgets reach their final state at once and no transition timers run into
  // the measurements. The default settings object exists only after gtk_init.
  g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
  setDefaultLocaleName("en");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
