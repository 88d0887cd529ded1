// SPDX-License-Identifier: MIT
#pragma once
// The advice of the recommendations tab, over the report period last chosen
// (all records when none was), in the app's language.
#include <cstdint>
#include <vector>

#include "core/providers/async_value.h"
#include "core/providers/provider.h"
#include "presentation/reports/recommendation_rules.h"

namespace tarvex {

/// Read once per repository (a change of mode reads again).
extern const FutureProvider<std::vector<LowStockItem>> lowStockReportProvider;
extern const FutureProvider<std::vector<OverstockItem>> overstockReportProvider;
extern const FutureProvider<std::vector<LossItem>> negativeMarginReportProvider;
extern const FutureProvider<std::int64_t> customerCountProvider;
extern const FutureProvider<std::int64_t> supplierCountProvider;
extern const FutureProvider<std::int64_t> activeUserCountProvider;

/// Loading while any input loads, the first input's error when one failed,
/// else the rules' list.
extern const Provider<AsyncValue<std::vector<Recommendation>>> recommendationsProvider;

}  // namespace tarvex
