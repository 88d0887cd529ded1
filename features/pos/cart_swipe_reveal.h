// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <optional>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "presentation/pos/cart_motion.h"
#include "features/common/errors/widget_liveness.h"

namespace tarvex {

class CartAnimationRun;
class CartSwipeFrame;

/// @brief A line card that slides sideways over two action tiles. Dragged
/// past 40 % of its 88-px reveal it commits: the card stays open, the
/// action of that side runs, then the card springs back over 220 ms. A
/// shorter drag springs back at once; a tap on an uncovered tile runs its
/// action; a tap on the card runs `onTap`. While an action runs the swipe
/// ignores drags and taps.
///
/// Widget names: "<name>" for the swipe, "<name>-left" and "<name>-right"
/// for the tiles (no left tile without a left action).
class CartSwipeReveal : public Gtk::EventBox {
 public:
  struct Options {
    std::string name;
    /// Managed tiles; the left one only with a left action.
    Gtk::Widget* leftBackground = nullptr;
    Gtk::Widget* rightBackground = nullptr;
    std::function<Task<void>()> leftAction{};
    std::function<Task<void>()> rightAction{};
    std::function<void()> onTap{};
    std::shared_ptr<Clock> clock = systemClock();
  };
  CartSwipeReveal(Options options, Gtk::Widget& card);
  ~CartSwipeReveal() override;

  double offset() const { return model_.offset(); }
  bool busy() const { return model_.busy(); }
  bool resetting() const;

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_motion_notify_event(GdkEventMotion* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  void setOffset(double offset);
  void reset();
  void runAfterFrame(std::function<Task<void>()> action);
  static Task<void> runAction(WidgetLiveness alive, CartSwipeReveal* self, std::function<Task<void>()> action);
  bool onBackgroundReleased(GdkEventButton* event, bool left);

  Options options_;
  CartSwipeModel model_;
  CartSwipeFrame* frame_ = nullptr;
  std::unique_ptr<CartAnimationRun> resetRun_;
  double resetFrom_ = 0;
  std::optional<double> pressX_;
  double lastX_ = 0;
  bool dragging_ = false;
  Subscription afterFrame_;
};

}  // namespace tarvex
