// SPDX-License-Identifier: MIT
#pragma once
// The page of the sales route: the open carts' tabs, the products and the
// active cart, arranged by the width the screen is given (narrow: a bottom
// bar that opens the cart sheet; medium: the panel laid over the products on
// demand; wide: the panel beside them). Every change goes to the cart's
// state holder; the screen keeps only whether the medium panel is shown.

#include <gtkmm/box.h>

#include <memory>
#include <optional>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "presentation/pos/cart_notifier.h"
#include "presentation/pos/payment_checkout.h"
#include "presentation/pos/sales_screen_rules.h"

namespace Gtk {
class Button;
class EventBox;
class Label;
class Overlay;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class BarcodeKeyboardListener;
class CartPanel;
class ProviderContainer;
class SalesCartTabs;

/// Widget names: "sales-screen", "sales-barcode", "sales-loading", "sales-error",
/// "sales-products-slot", "sales-scrim", "sales-cart-fab", "sales-cart-badge",
/// "sales-bottom-bar", "sales-scan", "pos-mobile-cart-total",
/// "pos-mobile-cart-action"; inside them the tabs (SalesCartTabs), the
/// product search (ProductsSearch) and the cart panel (CartPanel).
class SalesScreen : public Gtk::Box {
 public:
  struct Options {
    /// The checkout run when a payment is confirmed.
    SalesCheckout checkout = checkoutActiveCart;
    /// Times the scanner's keys and the panel's animations.
    std::shared_ptr<Clock> clock = systemClock();
  };
  SalesScreen(ProviderContainer& container, Options options);
  explicit SalesScreen(ProviderContainer& container) : SalesScreen(container, Options{}) {}
  ~SalesScreen() override;

  SalesWidthClass widthClass() const { return widthClass_; }
  bool panelShown() const { return panelShown_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render(const CartState& state);
  void applyWidthClass();
  void placePanel();
  void refreshCartButtons();
  void buildBottomBar();
  void setPanelShown(bool shown);
  std::shared_ptr<CartNotifier> cart();
  void pay(double total);
  void openSheet();
  void scanAndAddToCart();

  ProviderContainer& container_;
  Options options_;
  std::optional<CartState> state_;
  SalesWidthClass widthClass_ = SalesWidthClass::wide;
  bool widthKnown_ = false;
  bool panelShown_ = false;
  bool applyQueued_ = false;
  Gtk::Overlay* body_ = nullptr;
  AsyncContent* states_ = nullptr;
  Gtk::Box* valueView_ = nullptr;
  Gtk::Box* productsSlot_ = nullptr;
  Gtk::Box* wideHolder_ = nullptr;
  Gtk::EventBox* scrim_ = nullptr;
  Gtk::Box* overlayHolder_ = nullptr;
  Gtk::Button* fab_ = nullptr;
  Gtk::Box* bottomBar_ = nullptr;
  Gtk::Label* bottomTotal_ = nullptr;
  Gtk::Label* bottomBadge_ = nullptr;
  SalesCartTabs* tabs_ = nullptr;
  std::unique_ptr<CartPanel> panel_;
  Subscription cartWatch_;
  AsyncScope scope_;
};

}  // namespace tarvex
