// SPDX-License-Identifier: MIT
// The fixed-expenses screen's total and the product editor's fixed cost read
// the same stored rows through the repositories, as one monthly equivalent.
#include <gtest/gtest.h>

#include "data/daos/fixed_expenses_dao.h"
#include "presentation/fixed_expenses/fixed_expenses_state.h"
#include "presentation/products/product_pricing.h"
#include "presentation/reports/reports_fixture.h"

namespace tarvex {
namespace {

using testing::kDay;
using testing::runUntilComplete;

TEST(FixedExpenseMonthlyCost, TheFixedExpensesScreenAndTheProductEditorReadOneMonthlyEquivalent) {
  testing::ReportsShop shop;
  struct Row {
    const char* id;
    FixedExpenseFrequency frequency;
    const char* schedule;
    double amount;
  };
  // 10 x 365 / 12 + 70 x 52 / 12 + 300 + 1,200 / 12 = 304.1666… + 303.3333… + 300 + 100 = 1,007.50
  for (const Row& row : {Row{"daily", FixedExpenseFrequency::daily, R"({"hours":[8]})", 10},
                         Row{"weekly", FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1]})", 70},
                         Row{"monthly", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 300},
                         Row{"yearly", FixedExpenseFrequency::annual, R"({"months":[1],"daysOfMonth":[1]})", 1200}}) {
    runUntilComplete(shop.database->fixedExpensesDao().createFixedExpense(FixedExpensesCompanion::insert(
        "Local", row.id, row.amount, "ana", row.frequency, row.schedule, {.id = std::string(row.id)})));
  }
  const DateTime now = DateTime::now();
  shop.sale({.id = "only", .total = 10, .createdAt = DateTime::fromSeconds(now.secondsSinceEpoch() - kDay)});

  const std::vector<FixedExpense> listed = shop.settled(filteredFixedExpensesProvider).value();
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_NEAR(fixedExpensesKpis(listed).total, 1007.50, 1e-9);
  // Spread over the one sale of the last 30 days, the whole month's cost.
  const SuggestedPriceData pricing = runUntilComplete(loadSuggestedPriceData(*shop.container, now));
  EXPECT_NEAR(pricing.fixedCostPerUnit, 1007.50, 1e-9);
}

}  // namespace
}  // namespace tarvex
