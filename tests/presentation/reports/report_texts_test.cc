// SPDX-License-Identifier: MIT
#include "presentation/reports/report_texts.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// 5.25 and 0.125 are exact in binary, so they are true ties. 2.675 is stored slightly below its
// tie and still has to round up in size. Whole percentages drop the decimal, and zero takes a plus
// sign.
TEST(ReportTexts, AmountsAndPercentagesRoundHalfAwayFromZero) {
  EXPECT_EQ(growthText(-5.25), "-5.3%") << "printf would give -5.2";
  EXPECT_EQ(growthText(0), "+0%");
  EXPECT_EQ(growthText(12.0), "+12%");
  EXPECT_EQ(reportPercent(12.34), "12.3%");
  EXPECT_EQ(reportMoney(0.125), "$0.13") << "printf would give 0.12";
  EXPECT_EQ(reportMoney(-2.675), "$-2.68");
  EXPECT_EQ(reportMoney(1234.5), "$1,234.50");
}

// 45 over 3 sales is 15, and 20 of 50 is 40%. A zero divisor gives 0 in both.
TEST(ReportTexts, AverageTicketAndMarginGuardTheirDivisions) {
  EXPECT_EQ(averageTicket({.totalSales = 45, .salesCount = 3}), 15);
  EXPECT_EQ(averageTicket({.totalSales = 45, .salesCount = 0}), 0);
  EXPECT_EQ(profitMargin({.profit = 20, .revenue = 50}), 40);
  EXPECT_EQ(profitMargin({.cost = 3, .profit = -3, .revenue = 0}), 0) << "costs without revenue: 0%, no error";
}

}  // namespace
}  // namespace tarvex
