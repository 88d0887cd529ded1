// SPDX-License-Identifier: MIT
#pragma once
// The movements of the cart lists as values of an animation's progress
// (0…1): the entry of a new line, the pulse of a growing counter and the
// sideways swipe of a line card. The widgets drive them with a clock.

#include <chrono>

namespace tarvex {

double easeOutCubic(double t);
double easeInOutCubic(double t);
/// Overshoots a little past 1 before settling.
double easeOutBack(double t);

inline constexpr std::chrono::milliseconds kCartEntryDuration{650};
inline constexpr std::chrono::milliseconds kCartPulseDuration{360};
inline constexpr std::chrono::milliseconds kCartSwipeResetDuration{220};
inline constexpr std::chrono::milliseconds kCartScrollDuration{300};

/// The entry's eased progress: its movement takes the first 45 % of the run.
double cartEntryProgress(double controllerValue);
/// Moved down from 10 px above. Drawn opaque from its first frame: the line
/// a tap added shows at once; no fade holds it back.
inline double cartEntryOffsetY(double controllerValue) { return (1 - cartEntryProgress(controllerValue)) * -10; }

/// Up to `peak` over the first 35 % (overshooting), back to 1 over the rest;
/// 1 at rest (0 or 1).
double cartPulseScale(double controllerValue, double peak);

/// @brief The offset of a swiped line card and what letting it go does.
class CartSwipeModel {
 public:
  static constexpr double kExtent = 88;
  /// Beyond 40 % of the extent a release commits.
  static constexpr double kCommitThreshold = kExtent * 0.4;

  enum class Release { reset, left, right };

  explicit CartSwipeModel(bool hasLeftAction) : hasLeftAction_(hasLeftAction) {}

  double offset() const { return offset_; }
  bool busy() const { return busy_; }
  void setOffset(double offset) { offset_ = offset; }
  void setBusy(bool busy) { busy_ = busy; }

  /// Moves by `dx`, clamped to ±extent; false (nothing moved) while busy.
  bool drag(double dx);
  /// What releasing the drag does; a commit sets the offset to ±extent and
  /// the busy flag. Nothing while busy (reset, and the caller must not reset).
  Release release();

 private:
  bool hasLeftAction_;
  double offset_ = 0;
  bool busy_ = false;
};

}  // namespace tarvex
