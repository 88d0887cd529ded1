// SPDX-License-Identifier: MIT
#include "features/common/popover/popup_progress.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "features/common/layout/clock_tween.h"

namespace tarvex {
namespace {

// Moves a value between 0 and 1 by the clock. start notes the value and the time it sets out from,
// and step computes the new value from the time passed since, not by adding up frames, so a late
// frame alters neither speed nor end.
constexpr double kPopupOpenMs = 180;
constexpr double kPopupCloseMs = 120;

}  // namespace

PopupProgress::PopupProgress(std::shared_ptr<Clock> clock, std::function<void(double)> onStep,
                             std::function<void()> onClosed)
    : clock_(std::move(clock)), onStep_(std::move(onStep)), onClosed_(std::move(onClosed)) {}

void PopupProgress::reset() {
  ticks_.cancel();
  value_ = 0;
}

void PopupProgress::start(bool opening) {
  opening_ = opening;
  // Turning round midway causes no jump: closing from 0.6 takes 72 ms.
  from_ = value_;
  started_ = clock_->now();
  ticks_ = animationFrames(clock_, [this] { step(); });
}

void PopupProgress::step() {
  const double elapsed = std::chrono::duration<double, std::milli>(clock_->now() - started_).count();
  value_ = opening_ ? std::min(1.0, from_ + elapsed / kPopupOpenMs) : std::max(0.0, from_ - elapsed / kPopupCloseMs);
  onStep_(value_);
  if (opening_ && value_ >= 1.0) {
    ticks_.cancel();
  } else if (!opening_ && value_ <= 0.0) {
    // Stopped before the callback, so that a callback which starts the progress anew does not have
    // its frames cancelled here.
    ticks_.cancel();
    onClosed_();
  }
}

}  // namespace tarvex
