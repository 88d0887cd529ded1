// links: tarvex_features Xtst X11
// SPDX-License-Identifier: MIT
// A tap on a product tile and a search keystroke on the sales screen, timed
// as the cashier sees them: from the input event, sent through the X server
// (XTest), to the after-paint of the window's first frame that shows the
// change (painted_frame.h). The screen runs in a real window over a real
// database file holding the catalogue of search_catalogue.h (5,000 or 50,000
// products), the cart docked beside the products (1280 x 800) or behind the
// narrow screen's bottom bar (480 x 800, the cart sheet's layout).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/painted_frame_bench
//
// The change shown: for a tap, the tapped product's cart line with its new
// quantity, drawn at least half opaque (docked), or the bottom bar's total
// (sheet); for a keystroke, the grid's count and first tile of the new query.
// Each iteration types the next step of "9", "98", "987" and back to "".
//
// The anchor, timed in turns with the screen in the same run: a minimal
// gtkmm window whose button's label (tap) or entry's label (keystroke)
// changes, through the same X server and frame clock. Counters: the medians
// and the largest time in ms (screen_…, anchor_…, their ratio), the median
// in frames of 60 Hz (goal: two frames, 33 ms, at most), and where the
// screen's time went: to_frame_ms from the input to the start of the frame
// that showed it (the input handled, the wait for that frame), layout_ms its
// update and layout, paint_ms its paint; for a tap clicked_ms (to the tile's
// click) and published_ms (to the cart state's new line, drawn by the screen).
#include <benchmark/benchmark.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/flowboxchild.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "painted_frame.h"
#include "search_catalogue.h"
#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/users.h"
#include "features/common/layout/transform_bin.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/theme/component_css.h"
#include "features/pos/sales_screen.h"
#include "features/product_search/product_search_result.h"
#include "features/product_search/product_tile.h"
#include "network/sync/sync_interceptor.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/pos/cart_providers.h"
#include "support/main_loop_pump.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;
using namespace std::chrono_literals;

constexpr int kFrameTaps = 24;
const KeySym kTypedKeys[] = {XK_9, XK_8, XK_7, XK_BackSpace, XK_BackSpace, XK_BackSpace};

/// The sales screen in a window as the application's, over its own shop.
class SalesWindow {
 public:
  SalesWindow(int products, int width) {
    auto interceptor = std::make_shared<SyncInterceptor>([] { return std::optional<UserRole>(UserRole::admin); });
    container_ = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database_), syncInterceptorProvider.overrideWithValue(interceptor)});
    runOnMainLoop(database_->users().insert(UsersCompanion::insert("ana", "x", {.id = std::string("ana")})));
    bench::fillSearchCatalogue(*database_, products);
    container_->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "ana", .name = "Ana", .role = UserRole::admin});
    screen_ = std::make_unique<SalesScreen>(*container_);
    window_.set_default_size(width, 800);
    window_.move(0, 0);
    window_.add(overlay_);
    overlay_.setContent(*screen_);
    window_.show_all();
    testing::pumpUntilOrThrow(
        [&] {
          auto* result = dynamic_cast<ProductSearchResult*>(bench::findWidgetNamed(*screen_, "product-search-result"));
          return result != nullptr && result->productCount() > 0 && bench::onScreen(firstTile());
        },
        120s, "the product grid");
    bench::settleWindow(window_);
  }
  ~SalesWindow() {
    window_.hide();
    overlay_.remove();
    screen_.reset();
    container_.reset();
    runOnMainLoop(database_->close());
  }

  Gtk::Window& window() { return window_; }
  Gtk::Widget& root() { return *screen_; }
  CartNotifier& cart() { return *container_->read(cartProvider.notifier()); }
  ProviderContainer& container() { return *container_; }

  ProductTile* tileAt(int index) {
    auto* tiles = dynamic_cast<Gtk::FlowBox*>(bench::findWidgetNamed(*screen_, "product-search-tiles"));
    Gtk::FlowBoxChild* child = tiles != nullptr ? tiles->get_child_at_index(index) : nullptr;
    return child != nullptr ? dynamic_cast<ProductTile*>(child->get_child()) : nullptr;
  }
  ProductTile* firstTile() { return tileAt(0); }
  std::size_t listed() {
    auto* result = dynamic_cast<ProductSearchResult*>(bench::findWidgetNamed(*screen_, "product-search-result"));
    return result != nullptr ? result->productCount() : 0;
  }

 private:
  BenchFolder folder_;
  std::shared_ptr<AppDatabase> database_ =
      std::make_shared<AppDatabase>(AppDatabase::Options{folder_.file("frame.sqlite"), nullptr, false});
  std::unique_ptr<ProviderContainer> container_;
  Gtk::Window window_;
  RootOverlay overlay_;
  std::unique_ptr<SalesScreen> screen_;
};

/// The anchor: a window with a button whose label counts its clicks and an
/// entry whose text a label repeats.
class MinimalWindow {
 public:
  MinimalWindow() : column_(Gtk::ORIENTATION_VERTICAL, 8) {
    window_.set_default_size(480, 300);
    // Beside the sales window, so the pointer over one is never over the other.
    window_.move(1320, 0);
    button_.signal_clicked().connect([this] { button_.set_label(std::to_string(++clicks_)); });
    entry_.signal_changed().connect([this] { echo_.set_text(entry_.get_text()); });
    column_.pack_start(button_, Gtk::PACK_SHRINK);
    column_.pack_start(entry_, Gtk::PACK_SHRINK);
    column_.pack_start(echo_, Gtk::PACK_SHRINK);
    window_.add(column_);
    window_.show_all();
    testing::pumpUntilOrThrow([&] { return bench::onScreen(&echo_); }, 10s, "the minimal window");
    bench::settleWindow(window_);
  }
  Gtk::Window& window() { return window_; }
  Gtk::Button& button() { return button_; }
  Gtk::Entry& entry() { return entry_; }
  int clicks() const { return clicks_; }
  Gtk::Label& echo() { return echo_; }

 private:
  Gtk::Window window_;
  Gtk::Box column_;
  Gtk::Button button_{"0"};
  Gtk::Entry entry_;
  Gtk::Label echo_;
  int clicks_ = 0;
};

/// Drawn at least half opaque: no fading ancestor hides it yet.
bool halfOpaque(Gtk::Widget* widget) {
  for (Gtk::Widget* at = widget; at != nullptr; at = at->get_parent())
    if (auto* bin = dynamic_cast<TransformBin*>(at); bin != nullptr && bin->opacity() < 0.5) return false;
  return true;
}

struct FrameTimes {
  std::vector<double> screen;
  std::vector<double> anchor;
  std::vector<double> beforeFrame;
  std::vector<double> layout;
  std::vector<double> paint;
  void add(double screenMs, const bench::PaintedFrameTimer& timer, double anchorMs) {
    screen.push_back(screenMs);
    anchor.push_back(anchorMs);
    const auto phases = timer.phases();
    beforeFrame.push_back(phases.beforeFrame);
    layout.push_back(phases.layout);
    paint.push_back(phases.paint);
  }
  void report(benchmark::State& state) const {
    const double median = bench::percentile(screen, 0.5);
    const double anchorMedian = bench::percentile(anchor, 0.5);
    state.counters["screen_ms"] = median;
    state.counters["screen_max_ms"] = bench::percentile(screen, 1.0);
    state.counters["screen_frames"] = median / (1000.0 / 60.0);
    state.counters["anchor_ms"] = anchorMedian;
    state.counters["anchor_max_ms"] = bench::percentile(anchor, 1.0);
    state.counters["ratio"] = anchorMedian > 0 ? median / anchorMedian : 0.0;
    state.counters["to_frame_ms"] = bench::percentile(beforeFrame, 0.5);
    state.counters["layout_ms"] = bench::percentile(layout, 0.5);
    state.counters["paint_ms"] = bench::percentile(paint, 0.5);
  }
};

// Both windows of a run, args products and docked (1) or sheet (0), with
// their input and frame timers.
struct FrameScene {
  explicit FrameScene(const benchmark::State& state)
      : docked(state.range(1) != 0), sales(static_cast<int>(state.range(0)), docked ? 1280 : 480) {}
  bool docked;
  SalesWindow sales;
  MinimalWindow minimal;
  bench::XInput input{sales.window()};
  bench::PaintedFrameTimer salesFrames{sales.window()};
  bench::PaintedFrameTimer minimalFrames{minimal.window()};
};

void BM_TapToPaintedFrame(benchmark::State& state) {
  FrameScene scene(state);
  const bool docked = scene.docked;
  SalesWindow& sales = scene.sales;
  MinimalWindow& minimal = scene.minimal;
  bench::XInput& input = scene.input;
  bench::PaintedFrameTimer& salesFrames = scene.salesFrames;
  bench::PaintedFrameTimer& minimalFrames = scene.minimalFrames;
  FrameTimes times;
  std::vector<double> shownAt;
  std::vector<double> clicked;
  int tap = 0;
  for (auto _ : state) {
    // Five tiles in turns: the first round adds their lines, the later ones units.
    ProductTile* tile = sales.tileAt(tap++ % 5);
    if (tile == nullptr) {
      state.SkipWithError("no tile to tap");
      break;
    }
    const std::string productId = tile->product().id;
    std::int64_t before = 0;
    for (const CartItemViewModel& line : sales.cart().state().cart->activeInstance().items)
      if (line.product.id == productId) before = line.quantity;
    input.moveTo(*tile);
    bench::settleWindow(sales.window(), 60ms);
    std::optional<std::chrono::steady_clock::time_point> publishedAt;
    std::optional<std::chrono::steady_clock::time_point> clickedAt;
    sigc::connection clickedSeen = tile->tapArea().signal_clicked().connect([&] { clickedAt = std::chrono::steady_clock::now(); });
    const auto sentAt = std::chrono::steady_clock::now();
    Subscription published = sales.container().listen(cartProvider, [&](const CartState& cart) {
      if (publishedAt || !cart.cart) return;
      for (const CartItemViewModel& line : cart.cart->activeInstance().items)
        if (line.product.id == productId && line.quantity == before + 1) publishedAt = std::chrono::steady_clock::now();
    });
    const double screenMs = salesFrames.time([&] { input.click(); }, [&] {
      const auto& cart = sales.cart().state().cart;
      if (!cart) return false;
      const auto& instance = cart->activeInstance();
      for (const CartItemViewModel& line : instance.items) {
        if (line.product.id != productId || line.quantity != before + 1) continue;
        if (!docked) {
          auto* total = dynamic_cast<Gtk::Label*>(bench::findWidgetNamed(sales.root(), "pos-mobile-cart-total"));
          return bench::onScreen(total) && total->get_text() == CurrencyFormatter::formatPrice(instance.grandTotal());
        }
        auto* quantity = dynamic_cast<Gtk::Label*>(bench::findWidgetNamed(sales.root(), "cart-line-" + line.id + "-quantity"));
        return bench::onScreen(quantity) && quantity->get_text() == std::to_string(before + 1) && halfOpaque(quantity);
      }
      return false;
    });
    published.cancel();
    clickedSeen.disconnect();
    if (clickedAt) clicked.push_back(std::chrono::duration<double, std::milli>(*clickedAt - sentAt).count());
    if (publishedAt) shownAt.push_back(std::chrono::duration<double, std::milli>(*publishedAt - sentAt).count());
    bench::settleWindow(sales.window());
    input.moveTo(minimal.button());
    bench::settleWindow(minimal.window(), 60ms);
    const int clicks = minimal.clicks();
    const double anchorMs = minimalFrames.time([&] { input.click(); }, [&] {
      return minimal.clicks() == clicks + 1 && minimal.button().get_label() == std::to_string(clicks + 1);
    });
    bench::settleWindow(minimal.window(), 60ms);
    times.add(screenMs, salesFrames, anchorMs);
    state.SetIterationTime(screenMs / 1000.0);
  }
  times.report(state);
  state.counters["published_ms"] = bench::percentile(shownAt, 0.5);
  state.counters["clicked_ms"] = bench::percentile(clicked, 0.5);
}

void BM_KeystrokeToPaintedFrame(benchmark::State& state) {
  FrameScene scene(state);
  SalesWindow& sales = scene.sales;
  MinimalWindow& minimal = scene.minimal;
  bench::XInput& input = scene.input;
  bench::PaintedFrameTimer& salesFrames = scene.salesFrames;
  bench::PaintedFrameTimer& minimalFrames = scene.minimalFrames;
  auto* field = dynamic_cast<Gtk::Entry*>(bench::findWidgetNamed(sales.root(), "product-search-field"));
  if (field == nullptr) {
    state.SkipWithError("no search field");
    return;
  }
  // What each step shows, learnt by typing the cycle once.
  struct Shown {
    std::size_t count;
    std::string first;
  };
  std::vector<Shown> expected;
  auto typeUntimed = [&](KeySym key) {
    input.moveTo(*field);
    const std::string text = field->get_text();
    input.key(key);
    testing::pumpUntilOrThrow([&] { return field->get_text() != text; }, 20s, "the typed text");
    bench::settleWindow(sales.window());
    expected.push_back({sales.listed(), sales.firstTile() != nullptr ? sales.firstTile()->product().id : ""});
  };
  field->grab_focus_without_selecting();
    field->set_position(-1);
  for (KeySym key : kTypedKeys) typeUntimed(key);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Shown& previous = expected[(i + expected.size() - 1) % expected.size()];
    if (expected[i].count == previous.count && expected[i].first == previous.first) {
      state.SkipWithError("two steps of the typed cycle show the same list");
      return;
    }
  }
  FrameTimes times;
  std::size_t step = 0;
  for (auto _ : state) {
    const std::size_t at = step++ % expected.size();
    input.moveTo(*field);
    field->grab_focus_without_selecting();
    field->set_position(-1);
    bench::settleWindow(sales.window(), 60ms);
    double screenMs = 0;
    try {
      screenMs = salesFrames.time([&] { input.key(kTypedKeys[at]); }, [&] {
        ProductTile* first = sales.firstTile();
        return sales.listed() == expected[at].count && bench::onScreen(first) && first->product().id == expected[at].first;
      });
    } catch (const std::exception& e) {
      ProductTile* first = sales.firstTile();
      state.SkipWithError((std::string(e.what()) + ": step " + std::to_string(at) + " text '" + field->get_text() +
                           "' listed " + std::to_string(sales.listed()) + " of " + std::to_string(expected[at].count) +
                           " first " + (first ? first->product().id : "none") + " of " + expected[at].first)
                              .c_str());
      break;
    }
    bench::settleWindow(sales.window());
    input.moveTo(minimal.entry());
    minimal.entry().grab_focus_without_selecting();
    minimal.entry().set_position(-1);
    bench::settleWindow(minimal.window(), 60ms);
    const std::string echoed = minimal.entry().get_text() + "9";
    const double anchorMs = minimalFrames.time([&] { input.key(XK_9); }, [&] {
      return minimal.echo().get_text() == echoed && bench::onScreen(&minimal.echo());
    });
    if (minimal.entry().get_text_length() > 40) minimal.entry().set_text("");
    bench::settleWindow(minimal.window(), 60ms);
    times.add(screenMs, salesFrames, anchorMs);
    state.SetIterationTime(screenMs / 1000.0);
  }
  times.report(state);
}

void frameArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"products", "docked"});
  for (int products : {5000, 50000})
    for (int docked : {1, 0}) b->Args({products, docked});
  b->Iterations(kFrameTaps)->Unit(benchmark::kMillisecond)->UseManualTime();
}

BENCHMARK(BM_TapToPaintedFrame)->Apply(frameArgs);
BENCHMARK(BM_KeystrokeToPaintedFrame)->Apply(frameArgs);

}  // namespace

int main(int argc, char** argv) {
  Gtk::Main kit(argc, argv);
  setDefaultLocaleName("es");
  installAppTheme(ThemeBrightness::light);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
