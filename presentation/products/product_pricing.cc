// SPDX-License-Identifier: MIT
#include "presentation/products/product_pricing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/providers/provider_container.h"
#include "core/streams/stream_task.h"
#include "data/tables/fixed_expenses.h"
#include "presentation/fixed_expenses/fixed_expense_monthly_cost.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "repositories/fixed_expenses/fixed_expense_repository.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {
namespace {

// Derives a proposed selling price from the business's recent figures. Loading takes the fixed
// expenses and two sales reports over one window ending at `now` and folds them into a margin and
// a fixed cost per unit. The price step then works on that pair alone, so another buying price
// needs no new reading.
constexpr std::int64_t kPricingWindowSeconds = 2592000;  // 30 days

}  // namespace

SuggestedPriceData suggestedPriceDataOf(double monthlyFixedCost, long long salesCount, double revenue, double profit) {
  SuggestedPriceData data;
  // The clamp keeps 1 - margin between 0.05 and 0.99, so the later division stays finite. A loss,
  // such as profit -20 on revenue 100, counts as 0.01.
  data.margin = revenue > 0 ? std::clamp(profit / revenue, 0.01, 0.95) : 0.3;
  data.fixedCostPerUnit = salesCount >= 1 ? monthlyFixedCost / static_cast<double>(salesCount) : 0;
  return data;
}

std::optional<double> suggestedSellPrice(double priceBuy, const SuggestedPriceData& data) {
  if (priceBuy <= 0 || data.margin >= 1 || data.margin <= 0) return std::nullopt;
  // The margin is a share of the selling price, not a markup on cost: buying at 6 with 1 of fixed
  // cost and margin 0.3 gives 7 / 0.7 = 10.
  const double price = (priceBuy + data.fixedCostPerUnit) / (1 - data.margin);
  // Written as a negation so that NaN, for which every comparison is false, is refused too.
  if (!(price > 0)) return std::nullopt;
  // Written as the field shows it: two decimals, read back.
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", price);
  return std::strtod(text, nullptr);
}

Task<SuggestedPriceData> loadSuggestedPriceData(ProviderContainer& container, DateTime now) {
  // The window is in seconds and DateTime counts microseconds, hence the factor 1000000; the
  // product needs 64 bits.
  const DateTime start = DateTime::fromMicroseconds(now.microsecondsSinceEpoch() - kPricingWindowSeconds * 1000000);
  auto expenses = container.read(fixedExpenseRepositoryProvider)->getActiveFixedExpenses();
  const double fixed = monthlyFixedCost(co_await std::move(expenses));
  auto sales = container.read(salesRepositoryProvider);
  auto summary = firstValue(sales->watchSalesSummary(start, now));
  const SalesSummary counted = co_await std::move(summary);
  auto profit = firstValue(sales->watchProfitReport(start, now));
  const ProfitReport figures = co_await std::move(profit);
  co_return suggestedPriceDataOf(fixed, counted.count, figures.revenue, figures.profit);
}

}  // namespace tarvex
