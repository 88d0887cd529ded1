// SPDX-License-Identifier: MIT
#include "features/common/theme/brand_gradient_box.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cmath>

#include "features/common/theme/app_logo.h"
#include "features/common/theme/component_css.h"
#include "features/support/widget_harness.h"

namespace tarvex {
namespace {

// What a widget draws, on a transparent background, pixel by pixel.
class WidgetPicture {
 public:
  // The widget must already be shown and laid out, because the picture takes its size from the
  // allocation. It is a snapshot: later changes to the widget do not reach it.
  explicit WidgetPicture(Gtk::Widget& widget)
      : surface_(Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, widget.get_allocated_width(),
                                             widget.get_allocated_height())) {
    auto cr = Cairo::Context::create(surface_);
    gtk_widget_draw(widget.gobj(), cr->cobj());
    // Cairo may hold back drawing, so the surface is flushed before at() reads its memory
    // directly.
    surface_->flush();
  }
  /// The pixel's colour, un-premultiplied.
  Argb at(int x, int y) const {
    // Rows are a stride apart, which can be more than four bytes times the width. Both coordinates
    // must lie inside the widget, as nothing checks them.
    const unsigned char* pixel = surface_->get_data() + y * surface_->get_stride() + x * 4;
    // Cairo stores an ARGB32 pixel as one 32-bit word in the machine's byte order, so reading a
    // whole word is right on any platform.
    const std::uint32_t premultiplied = *reinterpret_cast<const std::uint32_t*>(pixel);
    const int alpha = alphaOf(premultiplied);
    // A fully transparent pixel has no colour to recover, and the division below would be by zero.
    if (alpha == 0) return 0;
    // Cairo keeps each colour multiplied by alpha. A stored 64 at alpha 128 gives 64 * 255 / 128 =
    // 127.5, rounded to 128.
    auto channel = [&](int value) { return static_cast<int>(std::lround(value * 255.0 / alpha)); };
    return argbOf(alpha, channel(redOf(premultiplied)), channel(greenOf(premultiplied)), channel(blueOf(premultiplied)));
  }

 private:
  Cairo::RefPtr<Cairo::ImageSurface> surface_;
};

// The largest difference in any one channel, alpha included, so one limit bounds all four.
int channelDistance(Argb a, Argb b) {
  return std::max({std::abs(alphaOf(a) - alphaOf(b)), std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)),
                   std::abs(blueOf(a) - blueOf(b))});
}

// `over` takes on the alpha of `under`, so the mix changes colour but not coverage. White over
// opaque black at 0.08 gives about 20 in each colour channel.
Argb blend(Argb under, Argb over, double opacity) {
  return lerpArgb(under, (over & 0x00FFFFFFu) | (under & 0xFF000000u), opacity);
}

TEST(BrandGradientBox, FillsTheRoundedBoxCornerToCornerWithTheTwoFaintCirclesAtTheTopRight) {
  installAppTheme(ThemeBrightness::light);
  widgettest::TestWindow window(400, 200);
  Gtk::Box page;
  BrandGradientBox box(16);
  box.set_size_request(300, 120);
  // Without this, and the shrink packing below, the box would stretch to fill the window and lose
  // its 300 by 120.
  box.set_valign(Gtk::ALIGN_START);
  Gtk::Label title("Tarvex");
  box.add(title);
  page.pack_start(box, Gtk::PACK_SHRINK);
  window.show(page);
  // Fatal on purpose: the gradient formula and the sample points below are worked out for exactly
  // this size.
  ASSERT_EQ(box.get_allocated_width(), 300);
  ASSERT_EQ(box.get_allocated_height(), 120);
  const BrandGradient colours = brandGradient(ThemeBrightness::light);
  EXPECT_EQ(box.gradient(), colours);
  const WidgetPicture picture(box);

  // Cairo's gradient from (0,0) to (w,h): a point's share is its projection on the diagonal.
  auto gradientAt = [&](int x, int y) {
    // Takes the centre of the pixel, hence the 0.5. For (20, 100): (20.5 * 300 + 100.5 * 120) /
    // 104400 is about 0.17, so the colour is still close to the start.
    const double t = ((x + 0.5) * 300 + (y + 0.5) * 120) / (300.0 * 300 + 120.0 * 120);
    return lerpArgb(colours.start, colours.end, t);
  };
  const Argb circles = readableOn(colours.start);  // white on the light primary
  struct Case {
    const char* where;
    int x, y;
    Argb expected;
  };
  // One point for each part of the drawing. The corner expects 0, which is what at() gives for a
  // transparent pixel; the limit of 3 per channel leaves room for rounding.
  for (const Case& c : std::vector<Case>{
           {"outside the rounded corner", 1, 1, 0},
           {"plain gradient, bottom left", 20, 100, gradientAt(20, 100)},
           {"plain gradient, centre right", 200, 110, gradientAt(200, 110)},
           {"large circle (140, 8 %)", 260, 60, blend(gradientAt(260, 60), circles, 0.08)},
           {"small circle (90, 6 %)", 135, 20, blend(gradientAt(135, 20), circles, 0.06)},
       })
    EXPECT_LE(channelDistance(picture.at(c.x, c.y), c.expected), 3)
        << c.where << ": " << std::hex << picture.at(c.x, c.y) << " instead of " << c.expected;

  // The installed brightness picks the gradient when none is given.
  installAppTheme(ThemeBrightness::dark);
  // The same box, built under the light theme, now reports the dark gradient, so it follows the
  // installed theme instead of keeping the one it started with.
  EXPECT_EQ(box.gradient(), brandGradient(ThemeBrightness::dark));
  installAppTheme(ThemeBrightness::light);
}

TEST(AppLogo, ContainShowsTheWholePictureAndCoverFillsTheBox) {
  widgettest::TestWindow window(300, 100);
  Gtk::Box row;
  AppLogo inside(80, 40, ImageFit::contain);
  AppLogo covering(80, 40, ImageFit::cover);
  // Keeps the logos at their 40 px height in a window that is 100 high.
  inside.set_valign(Gtk::ALIGN_START);
  covering.set_valign(Gtk::ALIGN_START);
  row.pack_start(inside, Gtk::PACK_SHRINK);
  row.pack_start(covering, Gtk::PACK_SHRINK);
  window.show(row);
  // Without a picture the alpha checks below would say nothing about the fit.
  ASSERT_TRUE(inside.hasPicture());
  const WidgetPicture contained(inside);
  const WidgetPicture covered(covering);
  // The square picture sits 40 wide in the middle; covering, it is 80 wide and cut top and bottom.
  EXPECT_EQ(alphaOf(contained.at(10, 20)), 0);
  // Contained, the picture spans x = 20 to 60 of the 80, so 10 falls beside it and 40 in its
  // middle.
  EXPECT_EQ(alphaOf(contained.at(40, 20)), 255);
  EXPECT_EQ(alphaOf(covered.at(10, 20)), 255);
  // Covering, the square is scaled to 80 by 80 and only its middle 40 rows show, so even the top
  // edge is opaque.
  EXPECT_EQ(alphaOf(covered.at(40, 1)), 255);
}

}  // namespace
}  // namespace tarvex
