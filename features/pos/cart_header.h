// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/clock.h"
#include "data/enums/discount_type.h"
#include "presentation/pos/cart_panel_actions.h"
#include "repositories/cart/cart_view_models.h"

namespace Gtk {
class Button;
class EventBox;
class Label;
}  // namespace Gtk

namespace tarvex {

class IconGlyph;
class ProviderContainer;
class PulseOnIncrease;

/// @brief The top of the cart: its name (or the chosen customer's, with a
/// button that drops the customer; a tap on it opens the customer picker),
/// the number of lines in a pill that pulses when the units grow, and the
/// cart-wide discount button (a tap opens the discount editor; a small x
/// drops an active discount). The close button only with `onClose`.
///
/// Names: "cart-header", "cart-header-title-area", "cart-header-title",
/// "cart-header-clear-customer", "cart-header-add-customer",
/// "cart-header-close", "cart-header-count", "cart-header-count-pulse",
/// "cart-header-discount", "cart-header-discount-label",
/// "cart-header-clear-discount".
class CartHeader : public Gtk::Box {
 public:
  CartHeader(ProviderContainer& container, CartPanelActions actions, std::function<void()> onClose = {},
             std::shared_ptr<Clock> clock = systemClock());

  void setCart(const CartInstanceViewModel& cart);
  /// Shows the close button running `onClose`; none drops it.
  void setOnClose(std::function<void()> onClose);

 private:
  ProviderContainer& container_;
  CartPanelActions actions_;
  std::optional<CartInstanceViewModel> cart_;
  bool first_ = true;
  Gtk::Label* title_ = nullptr;
  Gtk::Button* clearCustomer_ = nullptr;
  IconGlyph* addCustomer_ = nullptr;
  Gtk::Label* count_ = nullptr;
  PulseOnIncrease* countPulse_ = nullptr;
  Gtk::Button* discount_ = nullptr;
  Gtk::Label* discountLabel_ = nullptr;
  Gtk::Button* clearDiscount_ = nullptr;
  Gtk::Button* close_ = nullptr;
  std::function<void()> onClose_;
};

/// Opens the cart-wide discount editor with the current type (percentage
/// when none) and value; Apply hands a value above 0 to `apply`. Returns at once.
void showDiscountEditDialog(Gtk::Widget& context, std::optional<DiscountType> type,
                            std::function<void(DiscountType, double)> apply, double value);

/// Opens the customer picker; a chosen customer's id and name go to
/// `onSelected`. Returns at once.
void showCustomerPickerDialog(Gtk::Widget& context, ProviderContainer& container,
                              std::function<void(std::string, std::string)> onSelected);

}  // namespace tarvex
