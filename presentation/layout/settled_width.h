// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

namespace tarvex {

/// @brief The width a widget that picks its layout in size-allocate decides
/// on. Changing the layout there changes what the widget asks for, and the
/// allocation that follows can move by a few pixels (a scroll bar around it
/// appears or goes); at a breakpoint that would flip the layout back and
/// forth. So once a width has been decided, a new width that lies past a
/// breakpoint by less than `margin` pixels keeps the side decided before:
/// settle() then gives the nearest width on that side. The first width, and
/// any width further away, is taken as it is, so a window opened or dragged
/// past a breakpoint switches at the exact breakpoint within the margin's
/// slack.
class SettledWidth {
 public:
  static constexpr int defaultMargin = 16;
  explicit SettledWidth(int margin = defaultMargin) : margin_(margin) {}

  int settle(int offered);
  /// The same for a widget whose own minimum width is `minimum`: offered no
  /// more than that below the side decided before, it is being squeezed and
  /// takes the width as it is. Held on the wider side, its wider layout's
  /// minimum, when that lies within the margin, would hold the window at
  /// that size for good.
  int settle(int offered, int minimum);
  void reset() { decided_.reset(); }

 private:
  int margin_;
  std::optional<int> decided_;
};

}  // namespace tarvex
