// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/customers.h"
#include "data/tables/sales.h"

namespace Gtk {
class Entry;
}

namespace tarvex {

class AsyncContent;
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
class CustomersView : public Gtk::Box {
 public:
  explicit CustomersView(ProviderContainer& container);
  ~CustomersView() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  void renderSummary(const std::vector<Customer>& listed);
  Gtk::Widget* makeCard(const Customer& customer);
  void showCustomerDialog(std::optional<Customer> customer);
  void showDetails(const Customer& customer);
  void confirmDelete(const std::string& id, const std::string& name);

  ProviderContainer& container_;
  AsyncValue<std::vector<Customer>> customers_;
  std::vector<Sale> sales_;
  Gtk::Entry* search_ = nullptr;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* summary_ = nullptr;
  std::optional<bool> wide_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
