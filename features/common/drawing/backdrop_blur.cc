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

// The image is four interleaved channels as floats (six passes lose no
// faint detail to rounding, and the loops vectorize); past the border the
// edge pixels repeat. `copy` and `sums` are scratch.

// One box blur of `radius` along each row.
void boxBlurRows(float* pixels, int width, int height, int radius, std::vector<float>& copy) {
  if (radius <= 0 || width <= 1) return;
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  copy.resize(static_cast<std::size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    float* row = pixels + static_cast<std::size_t>(y) * width * 4;
    std::copy_n(row, copy.size(), copy.data());
    float sum[4] = {0, 0, 0, 0};
    for (int i = -radius; i <= radius; ++i)
      for (int c = 0; c < 4; ++c) sum[c] += copy[std::clamp(i, 0, width - 1) * 4 + c];
    for (int x = 0; x < width; ++x) {
      const float* coming = copy.data() + std::min(x + radius + 1, width - 1) * 4;
      const float* leaving = copy.data() + std::max(x - radius, 0) * 4;
      for (int c = 0; c < 4; ++c) {
        row[x * 4 + c] = sum[c] * scale;
        sum[c] += coming[c] - leaving[c];
      }
    }
  }
}

// One box blur of `radius` down each column, all columns at once a row at a
// time (the memory is read in its order).
void boxBlurColumns(float* pixels, int width, int height, int radius, std::vector<float>& copy, std::vector<float>& sums) {
  if (radius <= 0 || height <= 1) return;
  const float scale = 1.0f / static_cast<float>(2 * radius + 1);
  const std::size_t rowValues = static_cast<std::size_t>(width) * 4;
  copy.assign(pixels, pixels + rowValues * height);
  sums.assign(rowValues, 0);
  const auto rowAt = [&](int y) { return copy.data() + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * rowValues; };
  for (int i = -radius; i <= radius; ++i) {
    const float* row = rowAt(i);
    for (std::size_t k = 0; k < rowValues; ++k) sums[k] += row[k];
  }
  for (int y = 0; y < height; ++y) {
    float* out = pixels + static_cast<std::size_t>(y) * rowValues;
    const float* coming = rowAt(y + radius + 1);
    const float* leaving = rowAt(y - radius);
    for (std::size_t k = 0; k < rowValues; ++k) {
      out[k] = sums[k] * scale;
      sums[k] += coming[k] - leaving[k];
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
  std::vector<float> work(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 4; ++c)
        work[(static_cast<std::size_t>(y) * width + x) * 4 + c] = static_cast<float>((*pixelAt(x, y) >> (8 * c)) & 0xFF);
  std::vector<float> copy;
  std::vector<float> sums;
  for (const int radius : boxRadii(sigma)) {
    boxBlurRows(work.data(), width, height, radius, copy);
    boxBlurColumns(work.data(), width, height, radius, copy, sums);
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c)
        pixel |= static_cast<std::uint32_t>(std::clamp(
                     std::lround(work[(static_cast<std::size_t>(y) * width + x) * 4 + c]), 0L, 255L))
                 << (8 * c);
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
