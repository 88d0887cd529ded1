// SPDX-License-Identifier: MIT
#include "features/common/drawing/backdrop_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace tarvex {
namespace {

// The stride counts bytes, so the row offset is added to the byte pointer before the cast to
// 32-bit pixels; the caller then indexes by x. y must lie inside the image.
std::uint32_t* row(const Cairo::RefPtr<Cairo::ImageSurface>& image, int y) {
  return reinterpret_cast<std::uint32_t*>(image->get_data() + static_cast<std::ptrdiff_t>(y) * image->get_stride());
}

Cairo::RefPtr<Cairo::ImageSurface> filled(int width, int height, std::uint32_t pixel) {
  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  image->flush();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) row(image, y)[x] = pixel;
  image->mark_dirty();
  return image;
}

// A sharp edge between black and white blurs into the integral of a
// Gaussian of the asked sigma: the steps of its profile have sigma squared as
// their variance, across for an upright edge and down for a level one.
TEST(BlurImage, AnEdgeBlursWithTheAskedSigmaAcrossAndDown) {
  for (const double sigma : {1.5, 5.0, 10.0})
    for (const bool upright : {true, false}) {
      SCOPED_TRACE(std::to_string(sigma) + (upright ? " across" : " down"));
      // Leaves at least six sigma on either side of the edge: sigma 1.5 gives 26 pixels with the
      // edge at 13. The tails die out before the borders, so both ends can still be pure black and
      // pure white.
      const int size = 12 * static_cast<int>(std::ceil(sigma)) + 2;
      auto image = filled(size, size, 0xFF000000);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
          if ((upright ? x : y) >= size / 2) row(image, y)[x] = 0xFFFFFFFF;
      image->mark_dirty();
      blurImage(image, sigma);
      image->flush();
      const auto level = [&](int i) {
        const std::uint32_t pixel = upright ? row(image, size / 2)[i] : row(image, i)[size / 2];
        return static_cast<double>((pixel >> 16) & 0xFF);
      };
      double total = 0;
      double mean = 0;
      double spread = 0;
      for (int i = 0; i + 1 < size; ++i) {
        const double step = level(i + 1) - level(i);
        // The steps telescope to the last level minus the first, which is why the total can be
        // compared with exactly 255.
        total += step;
        // A step between pixels i and i + 1 is placed halfway. The unblurred edge therefore sits
        // at size / 2 - 0.5, and the tolerance of 0.6 on the mean has to cover that half pixel.
        mean += step * (i + 0.5);
      }
      mean /= total;
      for (int i = 0; i + 1 < size; ++i) spread += (level(i + 1) - level(i)) * (i + 0.5 - mean) * (i + 0.5 - mean);
      EXPECT_DOUBLE_EQ(total, 255) << "black at one end, white at the other";
      EXPECT_NEAR(mean, size / 2.0, 0.6) << "the edge stays where it was";
      EXPECT_NEAR(std::sqrt(spread / total), sigma, 0.1 * sigma);
    }
}

TEST(BlurImage, AnEvenColourStaysEvenToTheEdgesAndATinySigmaChangesNothing) {
  // Cairo's ARGB32 is premultiplied, so no colour channel may exceed the alpha, here 0xCC.
  auto even = filled(40, 12, 0xCC336699);
  blurImage(even, 10);
  even->flush();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(row(even, y)[x], 0xCC336699u) << x << "," << y;

  auto sharp = filled(8, 8, 0);
  row(sharp, 4)[4] = 0xFFFFFFFF;
  sharp->mark_dirty();
  blurImage(sharp, 0.3);
  sharp->flush();
  EXPECT_EQ(row(sharp, 4)[4], 0xFFFFFFFFu);
  EXPECT_EQ(row(sharp, 4)[3], 0u);
}

}  // namespace
}  // namespace tarvex
