// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/filters/record_filter_bar.h"
#include "presentation/comandas/comandas_history.h"

namespace tarvex {

class ProviderContainer;

/// @brief The history's filters: the date range and, behind a toggle with a
/// badge counting them, the search, the area and the status, with a button
/// that clears these three.
///
/// Widget names: "history-filter-toggle", "history-filter-count",
/// "history-extra-filters", "history-search", "history-area",
/// "history-status", "history-clear-filters", and ReportFiltersBar's own.
class ComandasHistoryFilterBar : public RecordFilterBar {
 public:
  explicit ComandasHistoryFilterBar(ProviderContainer& container);
  ~ComandasHistoryFilterBar() override;

 private:
  RecordFilterChoice areaChoice(const AsyncValue<std::vector<Area>>& areas);

  ProviderContainer& container_;
  ComandasHistoryFilterState filter_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
