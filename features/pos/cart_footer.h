// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/user_view_model.h"
#include "presentation/pos/cart_panel_actions.h"
#include "repositories/cart/cart_view_models.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

class CurrencyText;
class ProviderContainer;

/// @brief The bottom of the cart: subtotal, discount and one line per tax
/// when there is something to break down, the total to pay, and the buttons
/// that empty the cart (after a question), print its pre-sale (the three
/// roles that may) and pay. Computes nothing: the amounts are the cart's.
///
/// Names: "cart-footer", "cart-footer-loading", "cart-footer-error",
/// "cart-footer-subtotal", "cart-footer-discount", "cart-footer-tax-N",
/// "cart-footer-divider", "cart-footer-total" (each line's amount is
/// "<line>-amount", its label "<line>-label"), "cart-footer-clear",
/// "cart-footer-print", "cart-footer-pay". A change of the amounts alone
/// changes them in place; anything else makes the footer again.
class CartFooter : public Gtk::Box {
 public:
  CartFooter(ProviderContainer& container, CartPanelActions actions, std::function<void(double)> onPay,
             std::function<Task<void>()> onPrintPreSale);

  void setCart(const CartInstanceViewModel& cart);

 private:
  // What the footer's controls are made for: the lines it shows beside the
  // total and which buttons are enabled.
  struct Shape {
    std::vector<std::string> lineLabels;
    bool hasLines = false;
    bool printAllowed = false;
    bool operator==(const Shape&) const = default;
  };

  void render();
  void build(const CartInstanceViewModel& cart, const Shape& shape);
  void showAmounts(const CartInstanceViewModel& cart);
  void askToEmpty();

  ProviderContainer& container_;
  CartPanelActions actions_;
  std::function<void(double)> onPay_;
  std::function<Task<void>()> onPrintPreSale_;
  std::optional<CartInstanceViewModel> cart_;
  AsyncValue<std::vector<CurrencyViewModel>> currencies_;
  std::optional<UserViewModel> user_;
  SubscriptionBag watches_;
  // Of the footer as built; none while loading or failed.
  std::optional<Shape> shape_;
  std::vector<CurrencyText*> lineAmounts_;
  CurrencyText* totalAmount_ = nullptr;
  double shownTotal_ = 0;
};

}  // namespace tarvex
