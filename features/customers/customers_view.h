// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/customers.h"
#include "data/tables/sales.h"
#include "features/common/layout/card_list_page.h"

namespace tarvex {

class ProviderContainer;

/// @brief The management hub's customers: an accent-insensitive search over
/// the names, a card per customer (initial, name, a menu to edit or delete),
/// a summary of the customers and of every sale with the three best
/// customers, the details and the create and edit dialog with its default
/// discount.
///
/// Widget names: "customers", "customers-search", "customers-list",
/// "customers-summary" (its values "customers-summary-count", "-sales",
/// "-total", "customers-top-<n>"), "customer-<id>" with "customer-menu-<id>",
/// "customer-edit-<id>", "customer-delete-<id>", "customers_create"; the
/// dialog's "customer-form" with "customer-form-name", "-phone", "-email",
/// "-address", "-notes", "-discount-kind", "-discount", "-cancel", "-save";
/// the details' "customer-details" and "customer-details-edit".
class CustomersView : public CardListPage {
 public:
  explicit CustomersView(ProviderContainer& container);
  ~CustomersView() override;

 private:
  void renderSummary(const std::vector<Customer>& listed);
  Gtk::Widget* makeCard(const Customer& customer);
  void showCustomerDialog(std::optional<Customer> customer);
  void showDetails(const Customer& customer);
  void confirmDelete(const std::string& id, const std::string& name);

  ProviderContainer& container_;
  AsyncValue<std::vector<Customer>> customers_;
  std::vector<Sale> sales_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
