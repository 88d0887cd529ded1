// SPDX-License-Identifier: MIT
#pragma once

#include "core/streams/subscription.h"
#include "features/common/filters/record_filter_bar.h"
#include "presentation/working_turns_history/working_turns_history.h"

namespace tarvex {

class ProviderContainer;

/// @brief The shift history's filters: the date range and, behind a toggle
/// with a badge counting them, the search by user and the status, with a
/// button that clears those two (the dates stay).
///
/// Widget names: "turns-history-filter-toggle", "turns-history-filter-count",
/// "turns-history-extra-filters", "turns-history-search",
/// "turns-history-status", "turns-history-clear-filters", and ReportFiltersBar's own.
class WorkingTurnsHistoryFilterBar : public RecordFilterBar {
 public:
  explicit WorkingTurnsHistoryFilterBar(ProviderContainer& container);
  ~WorkingTurnsHistoryFilterBar() override;

 private:
  ProviderContainer& container_;
  WorkingTurnsHistoryState filter_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
