// SPDX-License-Identifier: MIT
#pragma once
// The product editor's figures: the production cost of a recipe and the
// selling price it proposes for a new product from the buying price, the
// business's fixed costs and its margin of the last 30 days.
#include <optional>

#include "core/async/task.h"
#include "data/types/date_time.h"

namespace tarvex {

class ProviderContainer;

/// The basis of a suggested selling price.
struct SuggestedPriceData {
  /// The monthly fixed costs spread over the sales of the last 30 days (0
  /// without a sale).
  double fixedCostPerUnit = 0;
  /// Profit over revenue of the last 30 days, within [0.01, 0.95]; 0.3
  /// without revenue.
  double margin = 0.3;
  bool operator==(const SuggestedPriceData&) const = default;
};

SuggestedPriceData suggestedPriceDataOf(double monthlyFixedCost, long long salesCount, double revenue, double profit);

/// (buying price + fixed cost per unit) / (1 - margin), rounded to cents;
/// none when the buying price is not above 0, the margin outside (0, 1) or
/// the result not above 0.
std::optional<double> suggestedSellPrice(double priceBuy, const SuggestedPriceData& data);

/// Reads the fixed expenses and the sales figures of the 30 days before
/// `now` through the repositories of the current mode.
Task<SuggestedPriceData> loadSuggestedPriceData(ProviderContainer& container, DateTime now);

}  // namespace tarvex
