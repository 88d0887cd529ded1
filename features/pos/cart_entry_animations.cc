// SPDX-License-Identifier: MIT
#include "features/pos/cart_entry_animations.h"

#include <glibmm/main.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <chrono>
#include <map>

#include "features/common/layout/clock_tween.h"
#include "presentation/pos/cart_motion.h"

namespace tarvex {

// Turns clock time into the cart's movements. CartAnimationRun maps the time since its start to a
// progress from 0 to 1 and passes it to a callback, which scales a pulsing child, offsets an
// entering line or moves a scroll adjustment. A line that enters also scrolls itself into view
// afterwards. Running scrolls are kept in one shared map with a single entry per adjustment.
CartAnimationRun::CartAnimationRun(std::shared_ptr<Clock> clock, Clock::Duration duration,
                                   std::function<void(double)> onValue)
    : clock_(std::move(clock)), duration_(duration), onValue_(std::move(onValue)) {}

void CartAnimationRun::forward() {
  value_ = 0;
  started_ = clock_->now();
  ticks_ = animationFrames(clock_, [this] { tick(); });
  // The start value is sent at once, so the widget does not keep its old look until the first
  // frame.
  onValue_(value_);
}

void CartAnimationRun::setValue(double value) {
  ticks_.cancel();
  value_ = value;
  onValue_(value_);
}

// Progress follows elapsed time, not the number of frames, so late frames do not lengthen a run.
// With a duration of 300 ms, 150 ms gives 0.5 and 320 ms is clamped to 1.
void CartAnimationRun::tick() {
  const auto elapsed = std::chrono::duration_cast<Clock::Duration>(clock_->now() - started_);
  value_ = std::clamp(static_cast<double>(elapsed.count()) / static_cast<double>(duration_.count()), 0.0, 1.0);
  // Cancelled before the callback, which therefore finds the run already stopped when it receives
  // 1.
  if (value_ >= 1) ticks_.cancel();
  onValue_(value_);
}

PulseOnIncrease::PulseOnIncrease(std::shared_ptr<Clock> clock, long long value, double peak, Gtk::Widget& child)
    : value_(value), peak_(peak), run_(std::move(clock), kCartPulseDuration, [this](double v) {
        setLook(cartPulseScale(v, peak_), 0, 1);
      }) {
  add(child);
}

// Going from 2 to 3 pulses; 3 to 3 or 3 to 1 only stores the value, which becomes the base of the
// next comparison.
void PulseOnIncrease::setValue(long long value) {
  const bool grew = value > value_;
  value_ = value;
  if (grew) run_.forward();
}

CartEntryTransition::CartEntryTransition(std::shared_ptr<Clock> clock, bool isNew, Gtk::Widget& child)
    : isNew_(isNew), run_(std::move(clock), kCartEntryDuration, [this](double v) {
        setLook(1, cartEntryOffsetY(v), 1);
      }) {
  add(child);
  if (isNew_) {
    enter();
  } else {
    // Draws a line that is not new in its resting place, without a slide or a scroll.
    run_.setValue(1);
  }
}

// Only the change from old to new starts the slide. Repeating true does not restart it, and false
// does not stop it.
void CartEntryTransition::setIsNew(bool isNew) {
  const bool turnedNew = isNew && !isNew_;
  isNew_ = isNew;
  if (turnedNew) enter();
}

void CartEntryTransition::enter() {
  run_.forward();
  // After the frame that lays the new line out.
  scrollSoon_ = afterAnimationFrame(run_.clock(), [this] {
    if (get_mapped()) scrollCartWidgetIntoView(*this, run_.clock());
  });
}

namespace {

// One scroll animation per adjustment: a new one replaces the running one.
struct CartScrollRun {
  // The reference keeps the adjustment alive, so its address stays valid as the map key while the
  // entry exists.
  Glib::RefPtr<Gtk::Adjustment> adjustment;
  double from = 0;
  double to = 0;
  std::unique_ptr<CartAnimationRun> run;
};

std::map<GtkAdjustment*, std::shared_ptr<CartScrollRun>>& cartScrollRuns() {
  static std::map<GtkAdjustment*, std::shared_ptr<CartScrollRun>> runs;
  return runs;
}

void animateCartScroll(const Glib::RefPtr<Gtk::Adjustment>& adjustment, double target,
                       const std::shared_ptr<Clock>& clock) {
  const double from = adjustment->get_value();
  if (target == from) return;
  auto scroll = std::make_shared<CartScrollRun>();
  scroll->adjustment = adjustment;
  scroll->from = from;
  scroll->to = target;
  GtkAdjustment* key = adjustment->gobj();
  // The callback is owned by the run, and the run by this object; a strong pointer here would form
  // a cycle that never frees either.
  std::weak_ptr<CartScrollRun> weak = scroll;
  scroll->run = std::make_unique<CartAnimationRun>(clock, kCartScrollDuration, [weak, key](double v) {
    auto held = weak.lock();
    if (!held) return;
    held->adjustment->set_value(held->from + (held->to - held->from) * easeOutCubic(v));
    if (v >= 1) {
      // Dropped after this step has returned.
      Glib::signal_idle().connect_once([key, held] {
        auto& runs = cartScrollRuns();
        // A newer scroll may have taken this key before the idle call runs, so an entry is erased
        // only if it is still this one.
        if (auto it = runs.find(key); it != runs.end() && it->second == held) runs.erase(it);
      });
    }
  });
  // The map keeps the scroll alive after this function returns.
  cartScrollRuns()[key] = scroll;
  scroll->run->forward();
}

}  // namespace

void showCartPart(Gtk::Widget& widget) {
  // GTK's show_all passes over a widget with this flag, so it is lifted for the call and then put
  // back.
  const bool kept = widget.get_no_show_all();
  widget.set_no_show_all(false);
  widget.show_all();
  widget.set_no_show_all(kept);
}

void scrollCartToEnd(Gtk::ScrolledWindow& scrolled, const std::shared_ptr<Clock>& clock) {
  Glib::RefPtr<Gtk::Adjustment> adjustment = scrolled.get_vadjustment();
  if (!adjustment) return;
  // With a content height of 1000 and a page of 400 the end is 600.
  const double end = adjustment->get_upper() - adjustment->get_page_size();
  if (adjustment->get_value() < end) animateCartScroll(adjustment, end, clock);
}

void scrollCartWidgetIntoView(Gtk::Widget& widget, const std::shared_ptr<Clock>& clock) {
  Gtk::Widget* ancestor = widget.get_parent();
  while (ancestor != nullptr && dynamic_cast<Gtk::ScrolledWindow*>(ancestor) == nullptr) ancestor = ancestor->get_parent();
  auto* scrolled = dynamic_cast<Gtk::ScrolledWindow*>(ancestor);
  if (scrolled == nullptr || scrolled->get_child() == nullptr) return;
  int x = 0;
  int y = 0;
  Gtk::Widget* content = scrolled->get_child();
  // A scrolled window wraps a child that cannot scroll in a viewport, so the real content is one
  // level further down.
  if (auto* viewport = dynamic_cast<Gtk::Bin*>(content); viewport != nullptr && viewport->get_child() != nullptr)
    content = viewport->get_child();
  if (!widget.translate_coordinates(*content, 0, 0, x, y)) return;
  // The list's content lies in the viewport at its allocation (its margins).
  if (content != scrolled->get_child()) y += content->get_allocation().get_y();
  Glib::RefPtr<Gtk::Adjustment> adjustment = scrolled->get_vadjustment();
  const double page = adjustment->get_page_size();
  const double top = y;
  const double bottom = y + widget.get_allocated_height();
  double target = adjustment->get_value();
  // The bottom edge is handled first and the top last, so a widget taller than the page shows its
  // top. With a page of 400 at position 0, a line from 500 to 560 gives 160.
  if (bottom > target + page) target = bottom - page;
  if (top < target) target = top;
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // requires, when the content is shorter than the page.
  target = std::clamp(target, adjustment->get_lower(), std::max(adjustment->get_lower(), adjustment->get_upper() - page));
  animateCartScroll(adjustment, target, clock);
}

}  // namespace tarvex
