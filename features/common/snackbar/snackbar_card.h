// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/bin.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "core/streams/subscription.h"
#include "features/common/layout/height_for_width.h"
#include "presentation/snackbar/snackbar_stack.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;

/// One snackbar on screen: the variant's icon, the message (wrapped), one
/// 32 x 32 icon button per action and the dismiss control, over a blur of
/// what lies under the card. It fades and
/// slides in when built and out when its item starts closing, on the stack's
/// clock. `onClose` asks the stack to close it.
class SnackbarCard : public HeightForWidth<Gtk::Bin> {
 public:
  static constexpr int kMaxWidth = 400;
  static constexpr std::chrono::milliseconds kEntryDuration{180};

  SnackbarCard(std::shared_ptr<const SnackbarStackItem> item, std::shared_ptr<Clock> clock,
               std::function<void()> onClose);
  ~SnackbarCard() override;

  const std::string& id() const { return item_->id; }
  /// The card's width (the stack's, 400 or less on a narrow window).
  void setWidth(int width);
  int width() const { return width_; }
  /// The drawn offset below the card's place, in pixels (the animations').
  double offset() const { return offset_; }
  /// The blur of what lies under the card, in pixels: the theme's.
  static double backdropSigma();

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  void build();
  void drawBlurredBackdrop(const Cairo::RefPtr<Cairo::Context>& cr);
  void startAnimation(bool exit);
  void tick();

  std::shared_ptr<const SnackbarStackItem> item_;
  std::function<void()> onClose_;
  std::shared_ptr<Clock> clock_;
  int width_ = kMaxWidth;
  double offset_ = 24;
  bool exiting_ = false;
  std::chrono::system_clock::time_point animationStart_;
  Subscription ticks_;
  Subscription closing_;
  std::vector<std::unique_ptr<Gtk::Widget>> parts_;
};

}  // namespace tarvex
