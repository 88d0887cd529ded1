// SPDX-License-Identifier: MIT
#include "features/common/drawing/backdrop_blur.h"

#include <cairo.h>
#include <cairomm/context.h>
#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "features/common/overlay/root_overlay.h"

namespace tarvex {
namespace {

constexpr int kBoxPasses = 3;

// Three box blurs of these widths (odd, so each stays centred) have the
// variance of a Gaussian of `sigma`.
std::array<int, kBoxPasses> boxRadii(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / kBoxPasses + 1);
  int lower = static_cast<int>(std::floor(ideal));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double lowerCount =
      (12 * sigma * sigma - kBoxPasses * lower * lower - 4.0 * kBoxPasses * lower - 3.0 * kBoxPasses) / (-4.0 * lower - 4);
  const int lowers = static_cast<int>(std::lround(lowerCount));
  std::array<int, kBoxPasses> radii{};
  for (int pass = 0; pass < kBoxPasses; ++pass) radii[pass] = ((pass < lowers ? lower : upper) - 1) / 2;
  return radii;
}

// One box blur of `radius` along a line of `count` pixels `step` pixels
// apart, of four interleaved channels in 8.8 fixed point (so that six passes
// lose no faint detail to rounding); the end pixels repeat beyond the ends.
// `line` is the scratch copy.
void boxBlurLine(std::uint16_t* first, int count, int step, int radius, std::vector<std::uint16_t>& line) {
  if (radius <= 0 || count <= 1) return;
  line.resize(static_cast<std::size_t>(count) * 4);
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 4; ++c) line[i * 4 + c] = first[static_cast<std::ptrdiff_t>(i) * step * 4 + c];
  const auto at = [&](int i, int c) -> std::uint32_t { return line[std::clamp(i, 0, count - 1) * 4 + c]; };
  const std::uint32_t width = 2 * radius + 1;
  std::array<std::uint32_t, 4> sum{};
  for (int i = -radius; i <= radius; ++i)
    for (int c = 0; c < 4; ++c) sum[c] += at(i, c);
  for (int i = 0; i < count; ++i) {
    std::uint16_t* pixel = first + static_cast<std::ptrdiff_t>(i) * step * 4;
    for (int c = 0; c < 4; ++c) {
      pixel[c] = static_cast<std::uint16_t>((sum[c] + width / 2) / width);
      sum[c] = sum[c] + at(i + radius + 1, c) - at(i - radius, c);
    }
  }
}

}  // namespace

int blurReach(double sigma) { return static_cast<int>(std::ceil(3 * std::max(0.0, sigma))); }

void blurImage(const Cairo::RefPtr<Cairo::ImageSurface>& image, double sigma) {
  if (!image || sigma < 0.5 || image->get_format() != Cairo::FORMAT_ARGB32) return;
  image->flush();
  const int width = image->get_width();
  const int height = image->get_height();
  const int stride = image->get_stride();
  unsigned char* data = image->get_data();
  const auto pixelAt = [&](int x, int y) {
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + x;
  };
  std::vector<std::uint16_t> work(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        work[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<std::uint16_t>(((*pixelAt(x, y) >> (8 * c)) & 0xFF) << 8);
  std::vector<std::uint16_t> line;
  for (const int radius : boxRadii(sigma)) {
    for (int y = 0; y < height; ++y) boxBlurLine(work.data() + static_cast<std::size_t>(y) * width * 4, width, 1, radius, line);
    for (int x = 0; x < width; ++x) boxBlurLine(work.data() + static_cast<std::size_t>(x) * 4, height, width, radius, line);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel |= static_cast<std::uint32_t>((work[(static_cast<std::size_t>(y) * width + x) * 4 + c] + 128) >> 8) << (8 * c);
      *pixelAt(x, y) = pixel;
    }
  image->mark_dirty();
}

Backdrop drawBackdrop(Gtk::Widget& widget, const Gdk::Rectangle& area) {
  RootOverlay* overlay = RootOverlay::of(widget);
  if (overlay == nullptr || overlay == &widget) return {};
  // The layer that holds the widget: the overlay's child on the way up.
  Gtk::Widget* layer = &widget;
  while (layer->get_parent() != overlay) layer = layer->get_parent();
  int originX = 0;
  int originY = 0;
  if (!widget.translate_coordinates(*overlay, 0, 0, originX, originY)) return {};
  // The area in the overlay's coordinates, cut to the overlay.
  const int left = std::max(0, originX + area.get_x());
  const int top = std::max(0, originY + area.get_y());
  const int right = std::min(overlay->get_allocated_width(), originX + area.get_x() + area.get_width());
  const int bottom = std::min(overlay->get_allocated_height(), originY + area.get_y() + area.get_height());
  if (right <= left || bottom <= top) return {};

  const int scale = std::max(1, overlay->get_scale_factor());
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, (right - left) * scale, (bottom - top) * scale);
  cairo_surface_set_device_scale(image->cobj(), scale, scale);
  auto cr = Cairo::Context::create(image);
  cr->translate(-left, -top);
  // What lies under the layer, bottom first: the backgrounds the window and
  // the overlay's other holders paint around the page (a page of plain
  // labels has none of its own), the page, then the layers below the widget's.
  std::vector<Gtk::Widget*> holders;
  for (Gtk::Widget* at = overlay; at != nullptr; at = at->get_parent()) holders.insert(holders.begin(), at);
  for (Gtk::Widget* holder : holders) {
    int x = 0;
    int y = 0;
    if (!holder->translate_coordinates(*overlay, 0, 0, x, y)) continue;
    holder->get_style_context()->render_background(cr, x, y, holder->get_allocated_width(), holder->get_allocated_height());
  }
  if (Gtk::Widget* content = overlay->content(); content != nullptr && content->get_is_drawable())
    overlay->propagate_draw(*content, cr);
  for (Gtk::Widget* below : overlay->layers()) {
    if (below == layer) break;
    if (below->get_parent() == overlay && below->get_is_drawable()) overlay->propagate_draw(*below, cr);
  }
  image->flush();
  return {image, Gdk::Rectangle(left - originX, top - originY, right - left, bottom - top)};
}

}  // namespace tarvex
