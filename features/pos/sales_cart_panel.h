// SPDX-License-Identifier: MIT
#pragma once
// The cart panel beside (or over) the products: the active cart's header,
// its lines and its footer, on the surface colour, never wider than 400. The
// panel holds no cart data of its own: every action is handed to its host.

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "data/enums/discount_type.h"
#include "data/enums/send_strategy.h"
#include "presentation/pos/cart_view_models.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

/// What the panel's parts can ask of the cart.
struct SalesCartActions {
  std::function<void(const CartItemViewModel&)> removeOne{};
  std::function<void(const ProductViewModel&)> addOne{};
  std::function<void(double total)> pay{};
  std::function<void()> clear{};
  std::function<void(const std::string& id, const std::string& name)> selectCustomer{};
  std::function<void()> clearCustomer{};
  std::function<void(DiscountType type, double value)> applyDiscount{};
  std::function<void()> clearDiscount{};
  std::function<void(const CartItemViewModel&, SendStrategy, std::optional<std::string> dependsOn)> setSendStrategy{};
  std::function<void(const CartItemViewModel&, std::optional<std::string> notes)> setNotes{};
  /// Absent for users who may not print pre-sales.
  std::function<void()> printPreSale{};
  /// Only at medium width, where the panel lies over the products.
  std::function<void()> close{};
  std::function<void(const CartItemViewModel&)> removeLine{};
  std::function<void(const CartItemViewModel&)> cancelMarcha{};
  std::function<void(const CartItemViewModel&)> sendNow{};
};

/// Widget names: "sales-cart-panel", its parts "sales-panel-header",
/// "sales-panel-lines" and "sales-panel-footer"; in them "sales-panel-title",
/// "sales-panel-close", "sales-panel-line-<index>", "sales-panel-total",
/// "sales-panel-clear", "sales-panel-print" and "sales-panel-pay".
class SalesCartPanel : public Gtk::Box {
 public:
  SalesCartPanel(ProviderContainer& container, SalesCartActions actions);

  /// Shows `instance`; rebuilt only when it changed.
  void setInstance(const CartInstanceViewModel& instance);
  /// Replaces the actions (the close action comes and goes with the width).
  void setActions(SalesCartActions actions);

 private:
  void rebuild();

  ProviderContainer& container_;
  SalesCartActions actions_;
  std::optional<CartInstanceViewModel> instance_;
  Gtk::Box* header_ = nullptr;
  Gtk::Box* lines_ = nullptr;
  Gtk::Box* footer_ = nullptr;
};

}  // namespace tarvex
