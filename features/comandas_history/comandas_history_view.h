// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/models/comanda_history_entry.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/table/table_fwd.h"
#include "presentation/comandas/comandas_history.h"

namespace tarvex {

class ProviderContainer;

/// @brief Every kitchen order ever made, across working turns: a filter bar
/// and a sortable table (newest first) that exports as "comandas"; a row
/// opens the order's details.
///
/// Widget names: "comandas-history", "history-board-loading",
/// "history-board-error", "history-empty", "history-table", and the filter
/// bar's own.
class ComandasHistoryView : public Gtk::Box {
 public:
  explicit ComandasHistoryView(ProviderContainer& container);
  ~ComandasHistoryView() override;

  /// The table, while entries are shown.
  SortableDataTable<ComandaHistoryEntry>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();

  ProviderContainer& container_;
  AsyncValue<std::vector<ComandaHistoryEntry>> entries_;
  ComandasHistoryFilterState filter_;
  AsyncValue<std::vector<Area>> areas_;
  std::unique_ptr<RecordTableFrame<ComandaHistoryEntry>> frame_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
