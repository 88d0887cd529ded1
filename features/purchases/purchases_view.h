// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/purchases.h"
#include "data/tables/users.h"
#include "presentation/purchases/purchases_filter.h"

namespace tarvex {

class AsyncContent;
class ProviderContainer;
class RecordFilterBar;
template <class T>
class SortableDataTable;

/// @brief The inventory hub's purchases: the filter bar, the recorded
/// purchases newest first in a sortable table that exports as "compras", the
/// new-purchase button and, on each row, its detail, correction and deletion.
///
/// Widget names: "purchases", "purchases-content" (the AsyncContent's faces
/// "purchases-content-loading", "-error", "-empty"), "purchases-table",
/// "purchases_create", and the filter bar's ("purchases-…", the user list
/// "purchases-user").
class PurchasesView : public Gtk::Box {
 public:
  explicit PurchasesView(ProviderContainer& container);
  ~PurchasesView() override;

  SortableDataTable<Purchase>* table() const { return table_; }

 private:
  void render();
  void renderUsers();
  void showFilter(const PurchasesFilterState& filter);
  void openActions(const Purchase& purchase, bool sheet);
  bool administrator() const;

  ProviderContainer& container_;
  AsyncValue<std::vector<Purchase>> purchases_;
  std::optional<std::vector<User>> users_;
  bool usersFailed_ = false;
  RecordFilterBar* filters_ = nullptr;
  AsyncContent* content_ = nullptr;
  Gtk::Box* tableHolder_ = nullptr;
  SortableDataTable<Purchase>* table_ = nullptr;
  std::string exportDescription_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
