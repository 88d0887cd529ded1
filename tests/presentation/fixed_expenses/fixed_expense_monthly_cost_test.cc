// SPDX-License-Identifier: MIT
// The fixed-expenses screen's total and the product editor's fixed cost read
// the same stored rows through the repositories, as one monthly equivalent.
#include <gtest/gtest.h>

#include "data/daos/fixed_expenses_dao.h"
#include "presentation/fixed_expenses/fixed_expenses_state.h"
#include "presentation/products/product_pricing.h"
#include "presentation/reports/reports_fixture.h"
#include "support/monthly_fixed_expenses.h"

namespace tarvex {
namespace {

using testing::kDay;
using testing::runUntilComplete;

TEST(FixedExpenseMonthlyCost, TheFixedExpensesScreenAndTheProductEditorReadOneMonthlyEquivalent) {
  testing::ReportsShop shop;
  testing::addFourFixedExpenses(*shop.database);
  const DateTime now = DateTime::now();
  shop.sale({.id = "only", .total = 10, .createdAt = DateTime::fromSeconds(now.secondsSinceEpoch() - kDay)});

  const std::vector<FixedExpense> listed = shop.settled(filteredFixedExpensesProvider).value();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_NEAR(fixedExpensesKpis(listed).total, testing::kFourFixedExpensesMonthly, 1e-9);
  // Spread over the one sale of the last 30 days, the whole month's cost.
  const SuggestedPriceData pricing = runUntilComplete(loadSuggestedPriceData(*shop.container, now));
  EXPECT_NEAR(pricing.fixedCostPerUnit, testing::kFourFixedExpensesMonthly, 1e-9);
}

}  // namespace
}  // namespace tarvex
