// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include "presentation/pos/cart_panel_actions.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

/// @brief The line's own discount in an expanded cart line: a pill with the
/// discount ("Discount", "Discount 10%", "Discount 2.00") that opens the
/// discount editor for this line, and, while it has one, a button that drops
/// it. Names: "<prefix>-discount", "<prefix>-discount-label",
/// "<prefix>-clear-discount".
class CartItemDiscount : public Gtk::Box {
 public:
  CartItemDiscount(const std::string& namePrefix, CartItemViewModel line, CartPanelActions actions);

 private:
  CartItemViewModel line_;
  CartPanelActions actions_;
};

}  // namespace tarvex
