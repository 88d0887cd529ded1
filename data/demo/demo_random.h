// SPDX-License-Identifier: MIT
#pragma once
// The demo run's one seeded generator: every random choice of a run draws
// from it in program order, so a run from the same state and the same moment
// writes the same rows.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace tarvex::demo {

class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t seed) : engine_(seed) {}

  /// A uniform fraction in [0, 1).
  double fraction() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  /// A uniform integer from 0 to n - 1 (0 when n <= 1).
  int below(int n) {
    if (n <= 1) return 0;
    const int drawn = static_cast<int>(fraction() * n);
    return drawn < n ? drawn : n - 1;
  }
  bool coin() { return below(2) == 0; }
  /// Fisher–Yates with this generator's draws, so shuffles repeat too.
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t i = items.size(); i > 1; --i) {
      std::swap(items[i - 1], items[static_cast<std::size_t>(below(static_cast<int>(i)))]);
    }
  }

 private:
  std::mt19937_64 engine_;
};

/// Money to cents, halves away from zero.
double roundCents(double amount);

}  // namespace tarvex::demo
