// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/table/record_table_frame.h"
#include "presentation/working_turns_history/working_turns_history.h"

namespace tarvex {

class AsyncContent;
class ProviderContainer;
template <class T>
class SortableDataTable;

/// @brief Every shift of the business, newest first: a filter bar and a
/// sortable table that exports as "turnos"; a row opens the shift's details.
///
/// Widget names: "turns-history", "turns-history-loading",
/// "turns-history-error", "turns-history-empty", "turns-history-table", and
/// the filter bar's own.
class WorkingTurnsHistoryView : public Gtk::Box {
 public:
  explicit WorkingTurnsHistoryView(ProviderContainer& container);
  ~WorkingTurnsHistoryView() override;

  SortableDataTable<WorkingTurnWithUser>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();

  ProviderContainer& container_;
  AsyncValue<WorkingTurnsHistoryState> turns_;
  std::unique_ptr<RecordTableFrame<WorkingTurnWithUser>> frame_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
