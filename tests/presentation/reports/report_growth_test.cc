// SPDX-License-Identifier: MIT
// Growth through the report figure, the repository and the database on a
// clock of the test's: each preset on the first, a middle and the last day of
// its period, at 00:00, 09:00 and 23:59, against the same part of the period
// before.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "presentation/reports/reports_date_range.h"
#include "presentation/reports/reports_provider.h"
#include "reports_fixture.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::localTime;

Clock::TimePoint clockAt(DateTime moment) {
  return Clock::TimePoint(std::chrono::microseconds(moment.microsecondsSinceEpoch()));
}

// 2026: Monday 1 June opens a week and a month. The periods before: the
// week of Monday 25 May, the month of May (Friday 1 May), and for the last
// day of May, April (30 days). Each amount is a power of two, so a sum names
// its sales.
class ReportGrowthTest : public ::testing::Test {
 protected:
  ReportGrowthTest() {
    // Before June.
    shop.sale({.id = "a1", .total = 2048, .createdAt = localTime(2026, 4, 30, 23, 59, 59)});
    shop.sale({.id = "p1", .total = 1, .createdAt = localTime(2026, 5, 1)});
    shop.sale({.id = "p2", .total = 2, .createdAt = localTime(2026, 5, 1, 9)});
    shop.sale({.id = "p3", .total = 4, .createdAt = localTime(2026, 5, 1, 23, 59, 30)});
    shop.sale({.id = "p4", .total = 8, .createdAt = localTime(2026, 5, 15, 9)});
    shop.sale({.id = "p5", .total = 16, .createdAt = localTime(2026, 5, 25)});
    shop.sale({.id = "p6", .total = 32, .createdAt = localTime(2026, 5, 25, 9)});
    shop.sale({.id = "p7", .total = 64, .createdAt = localTime(2026, 5, 28, 9, 0, 1)});
    shop.sale({.id = "p8", .total = 128, .createdAt = localTime(2026, 5, 30, 23, 59)});
    shop.sale({.id = "p9", .total = 256, .createdAt = localTime(2026, 5, 31)});
    shop.sale({.id = "p10", .total = 512, .createdAt = localTime(2026, 5, 31, 9)});
    // June.
    shop.sale({.id = "c1", .total = 1000, .createdAt = localTime(2026, 6, 1)});
    shop.sale({.id = "c2", .total = 2000, .createdAt = localTime(2026, 6, 4, 12)});
    shop.sale({.id = "c3", .total = 4000, .createdAt = localTime(2026, 6, 15, 12)});
    shop.sale({.id = "c4", .total = 8000, .createdAt = localTime(2026, 6, 30, 12)});
  }

  /// The figure of the preset chosen at `now`, in a container of its own
  /// (the figure reads the clock when it is built).
  SalesGrowth growthAt(ReportDatePreset preset, DateTime now) {
    clock->set(clockAt(now));
    shop.container = std::make_unique<ProviderContainer>(
        std::vector<Override>{databaseProvider.overrideWithValue(shop.database),
                              reportsClockProvider.overrideWithValue(std::shared_ptr<Clock>(clock))});
    const Subscription period = shop.container->listen(reportsDateRangeProvider, [](const auto&) {});
    shop.container->read(reportsDateRangeProvider.notifier())->set(reportDatePresetRange(preset, now));
    return shop.settled(salesGrowthProvider).value();
  }

  testing::ReportsShop shop;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
};

TEST_F(ReportGrowthTest, EachPresetComparesTheSamePartOfThePeriodBeforeOnEveryDayOfIt) {
  using P = ReportDatePreset;
  struct Case {
    const char* name;
    P preset;
    DateTime now;
    double current;
    double previous;  // the sales named
  };
  const Case cases[] = {
      // Today on Monday 1 June: Sunday 31 May from 00:00 to the same time.
      {"today at 00:00", P::today, localTime(2026, 6, 1), 1000, 256},        // p9
      {"today at 09:00", P::today, localTime(2026, 6, 1, 9), 1000, 768},     // p9 p10
      {"today at 23:59", P::today, localTime(2026, 6, 1, 23, 59), 1000, 768},
      // This week: from Monday 25 May 00:00 to the same weekday and time.
      {"Monday, the week's first day, at 00:00", P::thisWeek, localTime(2026, 6, 1), 1000, 16},  // p5
      {"Monday at 09:00", P::thisWeek, localTime(2026, 6, 1, 9), 1000, 48},                      // p5 p6
      {"Monday at 23:59", P::thisWeek, localTime(2026, 6, 1, 23, 59), 1000, 48},
      {"Thursday at 00:00", P::thisWeek, localTime(2026, 6, 4), 3000, 48},
      {"Thursday at 09:00 (p7 a second later)", P::thisWeek, localTime(2026, 6, 4, 9), 3000, 48},
      {"Thursday at 23:59", P::thisWeek, localTime(2026, 6, 4, 23, 59), 3000, 112},      // + p7
      {"Sunday, the last day, at 00:00", P::thisWeek, localTime(2026, 6, 7), 3000, 496},  // p5…p9
      {"Sunday at 09:00", P::thisWeek, localTime(2026, 6, 7, 9), 3000, 1008},            // + p10
      {"Sunday at 23:59", P::thisWeek, localTime(2026, 6, 7, 23, 59), 3000, 1008},
      // This month: from 1 May 00:00 to the same day of May and time.
      {"the 1st at 00:00", P::thisMonth, localTime(2026, 6, 1), 1000, 1},        // p1
      {"the 1st at 09:00", P::thisMonth, localTime(2026, 6, 1, 9), 1000, 3},     // p1 p2
      {"the 1st at 23:59 (p3 at 23:59:30)", P::thisMonth, localTime(2026, 6, 1, 23, 59), 1000, 3},
      {"the 15th at 00:00", P::thisMonth, localTime(2026, 6, 15), 7000, 7},     // p1 p2 p3
      {"the 15th at 09:00", P::thisMonth, localTime(2026, 6, 15, 9), 7000, 15},  // + p4
      {"the 15th at 23:59", P::thisMonth, localTime(2026, 6, 15, 23, 59), 7000, 15},
      {"the 30th, the last day, at 00:00", P::thisMonth, localTime(2026, 6, 30), 15000, 127},  // p1…p7
      {"the 30th at 09:00", P::thisMonth, localTime(2026, 6, 30, 9), 15000, 127},
      {"the 30th at 23:59", P::thisMonth, localTime(2026, 6, 30, 23, 59), 15000, 255},  // + p8
      // 31 May against the 30 days of April: all of April, none of May.
      {"31 May at 23:59", P::thisMonth, localTime(2026, 5, 31, 23, 59), 1023, 2048},  // a1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SalesGrowth growth = growthAt(c.preset, c.now);
    EXPECT_EQ(growth.current, c.current);
    EXPECT_EQ(growth.previous, c.previous);
    EXPECT_DOUBLE_EQ(growth.growthPct, (c.current - c.previous) / c.previous * 100);
  }
}

}  // namespace
}  // namespace tarvex
