// SPDX-License-Identifier: MIT
#pragma once
// The cart lists' small movements, driven by a Clock (tests advance a manual
// one): a new line slides in, a counter pulses when it grows, and
// a list scrolls to its end after a line was added.

#include <gtkmm/bin.h>

#include <functional>
#include <memory>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "features/common/layout/transform_bin.h"

namespace Gtk {
class ScrolledWindow;
}

namespace tarvex {

/// @brief A progress from 0 to 1 over a duration, one step per animation
/// frame of the clock; each step goes to `onValue`.
class CartAnimationRun {
 public:
  CartAnimationRun(std::shared_ptr<Clock> clock, Clock::Duration duration, std::function<void(double)> onValue);
  /// Runs from 0 again.
  void forward();
  /// Stops and sets the value.
  void setValue(double value);
  /// Stops where it is, telling nobody.
  void stop() { ticks_.cancel(); }
  double value() const { return value_; }
  bool isRunning() const { return ticks_.isActive(); }
  const std::shared_ptr<Clock>& clock() const { return clock_; }

 private:
  void tick();

  std::shared_ptr<Clock> clock_;
  Clock::Duration duration_;
  std::function<void(double)> onValue_;
  double value_ = 0;
  Clock::TimePoint started_;
  Subscription ticks_;
};

/// @brief Pulses its child up to `peak` and back over 360 ms each time it is
/// given a larger value than before. Name it where a test looks for it.
class PulseOnIncrease : public TransformBin {
 public:
  PulseOnIncrease(std::shared_ptr<Clock> clock, long long value, double peak, Gtk::Widget& child);
  void setValue(long long value);
  /// Takes the value without pulsing.
  void jumpTo(long long value) { value_ = value; }
  long long value() const { return value_; }
  bool pulsing() const { return run_.isRunning(); }

 private:
  long long value_;
  double peak_;
  CartAnimationRun run_;
};

/// @brief Slides its child down from 10 px above over the first 45 % of
/// 650 ms when it is made new, or turns new, drawn whole from the first
/// frame; then asks its scrolling list to keep it in view.
class CartEntryTransition : public TransformBin {
 public:
  CartEntryTransition(std::shared_ptr<Clock> clock, bool isNew, Gtk::Widget& child);
  void setIsNew(bool isNew);
  bool entering() const { return run_.isRunning(); }

 private:
  void enter();

  bool isNew_;
  CartAnimationRun run_;
  Subscription scrollSoon_;
};

/// Shows the widget and everything inside it, also when it is kept out of
/// its parents' show_all (no_show_all).
void showCartPart(Gtk::Widget& widget);

/// Scrolls the window's list to its end over 300 ms (cubic ease-out) when it
/// is not there; a list at its end or too short to scroll does not move.
void scrollCartToEnd(Gtk::ScrolledWindow& scrolled, const std::shared_ptr<Clock>& clock);
/// Scrolls the nearest scrolling list around `widget` so that all of it is
/// in view, over 300 ms; nothing outside a scrolling list.
void scrollCartWidgetIntoView(Gtk::Widget& widget, const std::shared_ptr<Clock>& clock);

}  // namespace tarvex
