// SPDX-License-Identifier: MIT
#include "presentation/sync/qr_matrix.h"

#include <gtest/gtest.h>

#include "core/services/hotspot/hotspot_config.h"
#include "core/services/hotspot/hotspot_display.h"

namespace tarvex {
namespace {

// The three finder patterns: a dark 7×7 ring around a light ring around a dark 3×3 core.
void expectFinderAt(const QrMatrix& m, int top, int left) {
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c) {
      const bool ring = r == 0 || r == 6 || c == 0 || c == 6;
      const bool core = r >= 2 && r <= 4 && c >= 2 && c <= 4;
      EXPECT_EQ(m.isDark(top + r, left + c), ring || core) << top + r << "," << left + c;
    }
}

TEST(QrMatrixTest, TheSmallestVersionThatHoldsTheTextAtLevelL) {
  const struct {
    std::string text;
    int size;
  } cases[] = {
      {"hola", 21},                                   // version 1
      {std::string(17, 'x'), 21},                     // version 1 holds 17 bytes at L
      {std::string(18, 'x'), 25},                     // one more: version 2
      {hotspotWifiQrPayload(HotspotConfig("Tienda Centro", "clave-de-prueba-63")), 29},
  };
  for (const auto& c : cases) {
    const QrMatrix m = encodeQrMatrix(c.text, QrErrorCorrection::low);
    ASSERT_EQ(m.size, c.size) << c.text;
    ASSERT_EQ(m.dark.size(), static_cast<std::size_t>(c.size * c.size));
    expectFinderAt(m, 0, 0);
    expectFinderAt(m, 0, m.size - 7);
    expectFinderAt(m, m.size - 7, 0);
  }
}

}  // namespace
}  // namespace tarvex
