// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/purchases.h"
#include "data/tables/users.h"
#include "features/common/table/table_fwd.h"
#include "presentation/purchases/purchases_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class ProviderContainer;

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

  SortableDataTable<Purchase>* table() const;

 private:
  void render();
  SortableDataTable<Purchase>* buildTable(const std::vector<Purchase>& purchases,
                                          std::vector<SortableColumn<Purchase>> columns, const std::string& description);
  void renderUsers();
  void showFilter(const PurchasesFilterState& filter);
  void openActions(const Purchase& purchase, bool sheet);
  bool administrator() const;

  ProviderContainer& container_;
  AsyncValue<std::vector<Purchase>> purchases_;
  std::optional<std::vector<User>> users_;
  bool usersFailed_ = false;
  RecordFilterBar* filters_ = nullptr;
  std::unique_ptr<RecordTableFrame<Purchase>> frame_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
