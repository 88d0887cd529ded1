// SPDX-License-Identifier: MIT
#pragma once
// Today's best sellers: a card with a header and, as its body, a loading
// indicator, the failure, the empty note or the table of products; a click
// on a product opens its details.
#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "presentation/dashboard/dashboard_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard-top-products", "dashboard-top-count" (the
/// badge), "dashboard-top-loading", "dashboard-top-error",
/// "dashboard-top-empty", "dashboard-top-table", each row's product cell
/// "dashboard-top-product-<i>" (with "-name" and "-code"),
/// "dashboard-top-quantity-<i>", "dashboard-top-revenue-<i>".
class TopProductsList : public Gtk::Box {
 public:
  explicit TopProductsList(ProviderContainer& container);

 private:
  void show(const AsyncValue<std::vector<TopProductItem>>& top);

  ProviderContainer& container_;
  Gtk::Box* head_ = nullptr;
  Gtk::Widget* badge_ = nullptr;
  Gtk::Box* body_ = nullptr;
  Subscription top_;
};

}  // namespace tarvex
