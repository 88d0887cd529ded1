// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/table/table_fwd.h"
#include "presentation/mermas/mermas_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class ProviderContainer;

/// @brief The inventory hub's waste records: the filter bar, the records
/// named after their items in a sortable table that exports as "mermas", the
/// new-waste button and, on each row, its detail, correction and deletion.
///
/// Widget names: "mermas", "mermas-content" (faces "mermas-content-loading",
/// "-error", "-empty"), "mermas-table", "mermas_create", the filter bar's
/// ("mermas-…", the lists "mermas-reason" and "mermas-kind").
class MermasView : public Gtk::Box {
 public:
  explicit MermasView(ProviderContainer& container);
  ~MermasView() override;

  SortableDataTable<NamedMerma>* table() const;

 private:
  void render();
  SortableDataTable<NamedMerma>* buildTable(const std::vector<NamedMerma>& rows,
                                            std::vector<SortableColumn<NamedMerma>> columns,
                                            const std::string& description);
  void showFilter(const MermasFilterState& filter);
  void openActions(const NamedMerma& row, bool sheet);

  ProviderContainer& container_;
  AsyncValue<std::vector<NamedMerma>> rows_;
  RecordFilterBar* filters_ = nullptr;
  std::unique_ptr<RecordTableFrame<NamedMerma>> frame_;
  SubscriptionBag subscriptions_;
};

/// The detail of one record; `unit` follows the quantity. An administrator
/// gets delete and edit. Widget names: "merma-detail", "merma-detail-delete",
/// "merma-detail-edit".
void showMermaDetailDialog(Gtk::Widget& context, ProviderContainer& container, const Merma& record,
                           const std::string& unit);

}  // namespace tarvex
