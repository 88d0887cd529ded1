// SPDX-License-Identifier: MIT
#pragma once
// The clocks a screen reads its "now" and "today" from, stopped at one time
// in a screen test: the bars' clock, the dashboard's and the reports' day,
// the kitchen orders' waiting time, the update checks and notices, the
// exports' dates, the fixed expenses' booking and the payroll's periods. A ManualClock's start is
// the time the screen tests' databases stamp their rows with
// (steady_database.h), so what a screen shows of a date is the same on every
// run and on every day.
#include <memory>
#include <vector>

#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "data/types/date_time.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "presentation/dashboard/dashboard_provider.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/payroll/payroll_providers.h"
#include "presentation/reports/reports_provider.h"
#include "presentation/root/clock_text.h"
#include "presentation/update/update_notifier.h"
#include "repositories/fixed_expenses/fixed_expense_repository_provider.h"
#include "support/manual_clock.h"

namespace tarvex::widgettest {

/// Every screen clock read from `clock` (a ManualClock at its start when none).
inline std::vector<Override> stoppedScreenClocks(std::shared_ptr<Clock> clock = nullptr) {
  if (!clock) clock = std::make_shared<testing::ManualClock>();
  return {shellClockProvider.overrideWithValue(clock),       dashboardClockProvider.overrideWithValue(clock),
          reportsClockProvider.overrideWithValue(clock),     comandasClockProvider.overrideWithValue(clock),
          updateClockProvider.overrideWithValue(clock),      exportClockProvider.overrideWithValue(clock),
          fixedExpenseClockProvider.overrideWithValue(clock), payrollClockProvider.overrideWithValue(clock)};
}

/// Noon of the stopped clock's day (local time), the "today" a screen
/// test's rows are dated from.
inline DateTime stoppedTodayNoon() {
  const testing::ManualClock clock;
  const CalendarDay day = calendarDayOf(DateTime::fromMicroseconds(clock.nowMicroseconds()));
  return DateTime::fromSeconds(startOfCalendarDay(day).secondsSinceEpoch() + 12 * 3600);
}

}  // namespace tarvex::widgettest
