// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/purchases.h"
#include "data/tables/suppliers.h"
#include "features/common/layout/card_list_page.h"

namespace tarvex {

class ProviderContainer;

/// @brief The business's suppliers: a search by name, the list of cards with
/// their edit and delete menu, the summary of purchases (the three largest
/// suppliers by sum) and the new-supplier button. No role checks of its own.
///
/// Widget names: "suppliers", "suppliers-search", "suppliers-content" (faces
/// "suppliers-content-loading", "-error", "-empty"), "supplier-<id>",
/// "supplier-<id>-avatar", "supplier-<id>-menu", "supplier-menu-edit",
/// "supplier-menu-delete", "suppliers-summary", "suppliers-summary-count",
/// "suppliers-summary-purchases", "suppliers-summary-total",
/// "suppliers-top-<i>", "suppliers_create"; the dialogs "supplier-form-…"
/// (name, contact, phone, email, address, notes, cancel, save) and
/// "supplier-details", "supplier-details-edit".
class SuppliersView : public CardListPage {
 public:
  explicit SuppliersView(ProviderContainer& container);
  ~SuppliersView() override;

 private:
  void renderSummary();
  Gtk::Widget* makeCard(const Supplier& supplier);
  void confirmDelete(const Supplier& supplier);

  ProviderContainer& container_;
  AsyncValue<std::vector<Supplier>> suppliers_;
  std::vector<Purchase> purchases_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

/// The supplier dialog: creates one without `supplier`, else edits it.
void showSupplierDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Supplier> supplier);

}  // namespace tarvex
