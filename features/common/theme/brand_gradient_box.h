// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/eventbox.h>

#include <optional>

#include "presentation/theme/tarvex_gradients.h"

namespace tarvex {

/// A box with rounded corners filled with a gradient (the brand gradient of
/// the installed theme unless one is given), with two faint circles near its
/// top-right corner behind its child.
class BrandGradientBox : public Gtk::EventBox {
 public:
  explicit BrandGradientBox(double borderRadius = 16, std::optional<BrandGradient> gradient = std::nullopt);

  /// The gradient drawn now: the given one, else the installed theme's.
  BrandGradient gradient() const;
  double borderRadius() const { return borderRadius_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double borderRadius_;
  std::optional<BrandGradient> gradient_;
};

}  // namespace tarvex
