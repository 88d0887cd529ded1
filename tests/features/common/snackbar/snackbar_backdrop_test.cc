// SPDX-License-Identifier: MIT
// The snackbar card blurs what lies under it: the page, and the layers below
// the stack's (an open dialog's barrier), drawn again and blurred.
#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <algorithm>
#include <string>

#include "features/common/snackbar/show_snackbar.h"
#include "features/common/snackbar/snackbar_card.h"
#include "features/common/theme/component_css.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::allocationInWindow;
using widgettest::TestWindow;

/// Black stripes two pixels wide over the whole page, two apart, on white
/// or on the window's own background (a page of labels has none of its own):
/// sharp, they show through the card's fill as two greys; blurred, as one.
class StripedPage : public Gtk::DrawingArea {
 public:
  bool paintsBackground = true;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(1, 1, 1);
    if (paintsBackground) cr->paint();
    cr->set_source_rgb(0, 0, 0);
    for (int x = 0; x < get_allocated_width(); x += 4) cr->rectangle(x, 0, 2, get_allocated_height());
    cr->fill();
    return true;
  }
};

/// A layer that paints the whole window black.
class BlackLayer : public Gtk::DrawingArea {
 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    cr->set_source_rgb(0, 0, 0);
    cr->paint();
    return true;
  }
};

struct Band {
  int lowest = 255;
  int highest = 0;
  double mean = 0;
};

/// The red levels of the picture's row `y` from `x` over `count` pixels.
Band redAlong(const widgettest::WindowPicture& picture, int x, int y, int count) {
  Band band;
  for (int i = 0; i < count; ++i) {
    const int red = static_cast<int>((picture.at(x + i, y) >> 16) & 0xFF);
    band.lowest = std::min(band.lowest, red);
    band.highest = std::max(band.highest, red);
    band.mean += red / static_cast<double>(count);
  }
  return band;
}

class SnackbarBackdropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    window.show(page);
  }
  SnackbarCard& showCard() {
    showTarvexSnackbar(page, "Venta guardada", SnackbarVariant::info, 0ms);
    testClock.clock->advance(200ms);
    widgettest::settleSnackbarLayout();
    SnackbarStackView* view = SnackbarStackView::sharedIfShown();
    if (view == nullptr || view->cards().size() != 1) throw std::runtime_error("the card never showed");
    return *view->cards()[0];
  }
  /// Inside the card's top padding, clear of its corners, icon and text.
  Band underTheCard(SnackbarCard& card) {
    widgettest::WindowPicture picture(window.window());
    const Gdk::Rectangle box = allocationInWindow(card);
    return redAlong(picture, box.get_x() + 24, box.get_y() + 6, 48);
  }

  widgettest::SnackbarTestClock testClock;
  TestWindow window{800, 600};
  StripedPage page;
};

TEST_F(SnackbarBackdropTest, TheCardShowsThePageUnderItBlurred) {
  SnackbarCard& card = showCard();
  widgettest::WindowPicture picture(window.window());
  const Gdk::Rectangle box = allocationInWindow(card);
  const Band beside = redAlong(picture, box.get_x() + 24, box.get_y() - 40, 48);
  EXPECT_EQ(beside.lowest, 0) << "the stripes are sharp beside the card";
  EXPECT_EQ(beside.highest, 255);
  // Through the white fill at 78 %: sharp stripes would read 199 and 255.
  const Band under = underTheCard(card);
  EXPECT_LE(under.highest - under.lowest, 6) << under.lowest << " to " << under.highest;
  EXPECT_NEAR(under.mean, 0.78 * 255 + 0.22 * 127.5, 6) << "the page's mean grey shows through";
}

TEST_F(SnackbarBackdropTest, AStripedPageOnTheWindowsOwnBackgroundIsBlurredWithIt) {
  page.paintsBackground = false;
  SnackbarCard& card = showCard();
  widgettest::WindowPicture picture(window.window());
  const Gdk::Rectangle box = allocationInWindow(card);
  const Band beside = redAlong(picture, box.get_x() + 24, box.get_y() - 40, 48);
  ASSERT_EQ(beside.lowest, 0);
  ASSERT_GT(beside.highest, 200) << "the window's light background between the stripes";
  const Band under = underTheCard(card);
  EXPECT_LE(under.highest - under.lowest, 6) << "the stripes show sharp through the blur: " << under.lowest << " to "
                                             << under.highest;
}

TEST_F(SnackbarBackdropTest, ALayerBelowTheStackIsPartOfWhatIsBlurred) {
  BlackLayer layer;
  window.overlay().pushLayer(layer);
  SnackbarCard& card = showCard();
  const Band under = underTheCard(card);
  EXPECT_NEAR(under.mean, 0.78 * 255, 6) << "the black layer under the card, not the stripes";
  EXPECT_LE(under.highest - under.lowest, 6);
  SnackbarStack::shared().removeById(SnackbarStack::shared().items().front()->id);
  window.overlay().removeLayer(layer);
}

TEST(SnackbarBackdropScreenshots, CardsOverAPageOfText) {
  widgettest::SnackbarTestClock testClock;
  for (auto [brightness, file] : {std::pair{ThemeBrightness::light, "snackbar_backdrop_light.png"},
                                  std::pair{ThemeBrightness::dark, "snackbar_backdrop_dark.png"}}) {
    installAppTheme(brightness);
    TestWindow window(720, 360);
    Gtk::Grid page;
    for (int line = 0; line < 14; ++line) {
      auto* text = Gtk::make_managed<Gtk::Label>("Café con leche 3.50 · Medialuna 1.20 · Tostado 4.80 · Jugo 2.90");
      text->set_xalign(0);
      page.attach(*text, 0, line);
    }
    window.show(page);
    showTarvexSnackbar(page, "Venta guardada", SnackbarVariant::success, 0ms);
    showTarvexSnackbar(page, "Ocurrió un error inesperado", SnackbarVariant::error, 0ms);
    testClock.clock->advance(200ms);
    widgettest::settleSnackbarLayout();
    widgettest::saveScreenshot(window.window(), file);
    EXPECT_EQ(widgettest::countVisibleByName(window.window(), "snackbar-card"), 2) << file;
    for (const auto& item : SnackbarItems(SnackbarStack::shared().items())) SnackbarStack::shared().removeById(item->id);
  }
  installAppTheme(ThemeBrightness::light);
}

}  // namespace
}  // namespace tarvex
