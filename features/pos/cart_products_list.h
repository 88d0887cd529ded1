// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/streams/subscription.h"
#include "data/models/comanda_with_items.h"
#include "features/pos/cart_line_scroller.h"
#include "presentation/pos/cart_panel_actions.h"
#include "repositories/cart/cart_view_models.h"

namespace tarvex {

class ProviderContainer;

/// @brief The lines of the open cart, one card each, between the cart's
/// header and footer: quantity controls, a tap expands the line (fire timing
/// and note), a swipe to the right fires an unsent line at once, a swipe to
/// the left removes it (or cancels the order of a sent line) after a
/// question. A line that enters the cart slides in and the list scrolls to
/// it. Holds no business data: every change goes through the actions.
///
/// Names: "cart-lines" (the scrolling list), "cart-empty"; per line id ID:
/// "cart-line-ID" (the card), "swipe-ID" (its swipe), "cart-line-ID-name",
/// "-lock", "-minus", "-plus", "-quantity", "-quantity-pulse", "-total",
/// "-before-discount", "-unit", "-notes", "-expanded" and the controls of
/// cart_item_controls.h under the prefix "cart-line-ID".
class CartProductsList : public Gtk::Box {
 public:
  CartProductsList(ProviderContainer& container, CartPanelActions actions, std::shared_ptr<Clock> clock = systemClock());
  ~CartProductsList() override;

  void setCart(const CartInstanceViewModel& cart);
  /// The kitchen orders of the cart's pre-sale; none while not known.
  void setComandas(std::optional<std::vector<ComandaWithItems>> comandas);

  CartLineScroller& scrolled() { return *scrolled_; }
  const CartEntryTracker& tracker() const;

 private:
  void rebuild();

  ProviderContainer& container_;
  CartPanelActions actions_;
  std::shared_ptr<Clock> clock_;
  std::optional<CartInstanceViewModel> cart_;
  std::optional<std::vector<ComandaWithItems>> comandas_;
  Gtk::Widget* empty_ = nullptr;
  CartLineScroller* scrolled_ = nullptr;
};

/// The empty cart: an outlined cart and two lines in the disabled colour.
Gtk::Widget* makeEmptyCart();

}  // namespace tarvex
