// SPDX-License-Identifier: MIT
#pragma once
// The row of open carts above the products: one tab per cart in state order,
// the active one highlighted, a delete button on every cart that has an id,
// and the button that names and adds a new cart.

#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <optional>

#include "repositories/cart/cart_view_models.h"

namespace Gtk {
class Box;
}

namespace tarvex {

struct SalesCartTabActions {
  std::function<void(const CartInstanceViewModel&)> onSwitch{};
  /// Called after the user confirmed the deletion.
  std::function<void(const CartInstanceViewModel&)> onRemove{};
  /// The trimmed, checked name of the new cart.
  std::function<void(const std::string&)> onAdd{};
};

/// Widget names: "sales-tabs", "sales-tab-<index>", "sales-tab-delete-<index>",
/// "sales-tab-add"; the new cart dialog's "sales-new-tab-name",
/// "sales-new-tab-cancel" and "sales-new-tab-create".
class SalesCartTabs : public Gtk::ScrolledWindow {
 public:
  explicit SalesCartTabs(SalesCartTabActions actions);

  /// Shows the carts of `state`; rebuilt only when they changed.
  void setState(const CartStateViewModel& state);

 private:
  void rebuild();
  std::optional<CartInstanceViewModel> instanceAt(std::size_t index) const;
  void askNewCart();
  void confirmRemove(const CartInstanceViewModel& instance);

  SalesCartTabActions actions_;
  CartStateViewModel state_;
  bool built_ = false;
  Gtk::Box* row_ = nullptr;
};

}  // namespace tarvex
