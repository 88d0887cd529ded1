// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/streams/subscription.h"
#include "data/models/comanda_with_items.h"
#include "presentation/pos/cart_panel_actions.h"

namespace tarvex {

class CartFooter;
class CartHeader;
class CartProductsList;
class ProviderContainer;

/// @brief The open cart beside the catalogue: header, lines and footer of
/// the cart its host gives, every action bound by the host (usually
/// cartPanelActionsFor the cart's state holder). `onPay` gets the total
/// shown; `onPrintPreSale` prints the pre-sale; `onClose` (where the panel
/// lies over the screen) adds the header's close button. The panel follows
/// the kitchen orders of the active cart (they lock a line's fire timing).
///
/// Names: "cart-panel"; its parts are named as in cart_header.h,
/// cart_products_list.h and cart_footer.h.
class CartPanel : public Gtk::Box {
 public:
  struct Options {
    std::function<void(double)> onPay{};
    std::function<Task<void>()> onPrintPreSale{};
    std::function<void()> onClose{};
    std::shared_ptr<Clock> clock = systemClock();
  };
  CartPanel(ProviderContainer& container, CartPanelActions actions, Options options);
  ~CartPanel() override;

  void setCart(const CartInstanceViewModel& cart);
  /// Shows or drops the header's close button.
  void setOnClose(std::function<void()> onClose);

  CartProductsList& lines() { return *lines_; }

 private:
  ProviderContainer& container_;
  CartPanelActions actions_;
  CartHeader* header_ = nullptr;
  CartProductsList* lines_ = nullptr;
  CartFooter* footer_ = nullptr;
  Subscription comandasWatch_;
};

}  // namespace tarvex
