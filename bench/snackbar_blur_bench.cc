// links: tarvex_features
// SPDX-License-Identifier: MIT
// What the snackbar's frosted glass costs a frame: the card drawn over a
// busy page (a grid of 80 product-like buttons under the app's theme, in a
// 1024 x 768 window), its page and the layers below drawn again off-screen
// and blurred (sigma 5 in the light theme, 10 in the dark), beside the
// anchor: the same card drawn without its backdrop, as it was before. Also
// the blur alone on the card's box and its reach, and a whole window's frame
// with the card and without it. A frame at 60 Hz has 16.7 ms. It needs a
// display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/snackbar_blur_bench
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/l10n/app_localizations.h"
#include "features/common/drawing/backdrop_blur.h"
#include "features/common/overlay/root_overlay.h"
#include "features/common/snackbar/show_snackbar.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/snackbar/snackbar_stack_view.h"
#include "features/common/theme/component_css.h"
#include "painted_frame.h"
#include "presentation/snackbar/snackbar_stack.h"

namespace {

using namespace tarvex;
using namespace std::chrono_literals;

/// A window of the app's size with a page of 80 tiles and one snackbar.
class BusyWindow {
 public:
  explicit BusyWindow(ThemeBrightness brightness) {
    installAppTheme(brightness);
    window_.set_default_size(1024, 768);
    window_.add(overlay_);
    tiles_.set_max_children_per_line(24);
    tiles_.set_column_spacing(8);
    tiles_.set_row_spacing(8);
    for (int i = 0; i < 80; ++i) {
      auto* tile = Gtk::make_managed<Gtk::Button>("Café con leche " + std::to_string(i) + "\n$ 3.50");
      tile->set_size_request(140, 120);
      tiles_.add(*tile);
    }
    scroller_.add(tiles_);
    overlay_.setContent(scroller_);
    window_.show_all();
    bench::settleWindow(window_);
  }
  ~BusyWindow() {
    for (const auto& item : SnackbarItems(SnackbarStack::shared().items())) SnackbarStack::shared().removeById(item->id);
  }

  SnackbarCard& showCard() {
    showTarvexSnackbar(scroller_, "Pago procesado exitosamente", SnackbarVariant::success, 0ms);
    bench::settleWindow(window_);  // past the entry animation
    SnackbarStackView* view = SnackbarStackView::sharedIfShown();
    if (view == nullptr || view->cards().empty()) throw std::runtime_error("no card shown");
    return *view->cards().back();
  }
  Gtk::Window& window() { return window_; }

 private:
  Gtk::Window window_;
  RootOverlay overlay_;
  Gtk::ScrolledWindow scroller_;
  Gtk::FlowBox tiles_;
};

/// Draws `widget` as GTK does in a frame, into an image of its size.
void drawInto(Gtk::Widget& widget, cairo_surface_t* image) {
  cairo_t* cr = cairo_create(image);
  gtk_widget_draw(GTK_WIDGET(widget.gobj()), cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
}

ThemeBrightness brightnessOf(const benchmark::State& state) {
  return state.range(0) == 0 ? ThemeBrightness::light : ThemeBrightness::dark;
}

void BM_CardFrameWithBlurredBackdrop(benchmark::State& state) {
  BusyWindow busy(brightnessOf(state));
  SnackbarCard& card = busy.showCard();
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, card.get_allocated_width(), card.get_allocated_height());
  for (auto _ : state) drawInto(card, image);
  cairo_surface_destroy(image);
  state.counters["sigma"] = SnackbarCard::backdropSigma();
  state.counters["card_w"] = card.get_allocated_width();
  state.counters["card_h"] = card.get_allocated_height();
}
BENCHMARK(BM_CardFrameWithBlurredBackdrop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The anchor: the card's own drawing (its frame, icon, text and buttons), as
// it was drawn before it blurred what lies under it.
void BM_CardFrameWithoutBackdrop(benchmark::State& state) {
  BusyWindow busy(brightnessOf(state));
  SnackbarCard& card = busy.showCard();
  Gtk::Widget& frame = *card.get_child();
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, card.get_allocated_width(), card.get_allocated_height());
  for (auto _ : state) drawInto(frame, image);
  cairo_surface_destroy(image);
}
BENCHMARK(BM_CardFrameWithoutBackdrop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The blur alone, on the card's box (400 x 64) grown by the blur's reach.
void BM_BlurOfTheCardsBox(benchmark::State& state) {
  const double sigma = state.range(0) == 0 ? 5 : 10;
  const int reach = blurReach(sigma);
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 400 + 2 * reach, 64 + 2 * reach);
  auto cr = Cairo::Context::create(image);
  for (int x = 0; x < image->get_width(); x += 4) cr->rectangle(x, 0, 2, image->get_height());
  cr->fill();
  for (auto _ : state) blurImage(image, sigma);
  state.counters["sigma"] = sigma;
}
BENCHMARK(BM_BlurOfTheCardsBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A whole frame of the window (every widget redrawn), with the card (arg 1)
// and without one (arg 0), in the dark theme's larger blur.
void BM_WholeWindowFrame(benchmark::State& state) {
  BusyWindow busy(ThemeBrightness::dark);
  if (state.range(0) == 1) busy.showCard();
  Gtk::Window& window = busy.window();
  gtk_container_check_resize(GTK_CONTAINER(window.gobj()));
  cairo_surface_t* image =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, window.get_allocated_width(), window.get_allocated_height());
  for (auto _ : state) drawInto(window, image);
  cairo_surface_destroy(image);
}
BENCHMARK(BM_WholeWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Gtk::Main::init_gtkmm_internals();
  setDefaultLocaleName("es");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
