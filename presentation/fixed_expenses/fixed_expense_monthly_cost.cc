// SPDX-License-Identifier: MIT
#include "presentation/fixed_expenses/fixed_expense_monthly_cost.h"

#include <optional>
#include <type_traits>
#include <variant>

#include "data/models/fixed_expense_schedule.h"

namespace tarvex {
namespace {

// Spreads a fixed expense over an average month by counting its bookings in a year and dividing by
// 12. The count comes from the parsed schedule, or from the frequency alone when the schedule text
// does not read.
constexpr double kDaysPerYear = 365.0;
constexpr double kWeeksPerYear = 52.0;
constexpr double kMonthsPerYear = 12.0;

double bookingsPerYear(const ScheduleData& schedule) {
  const auto count = [](const std::vector<int>& list) { return static_cast<double>(list.size()); };
  // The stored case picks the formula: a weekly schedule on 2 days gives 52 × 2 = 104, an annual
  // one with 2 months and 3 days gives 2 × 3 = 6. An empty list gives 0.
  return std::visit(
      [&](const auto& s) -> double {
        using Case = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Case, DailySchedule>) return kDaysPerYear * count(s.hours);
        else if constexpr (std::is_same_v<Case, WeeklySchedule>) return kWeeksPerYear * count(s.daysOfWeek);
        else if constexpr (std::is_same_v<Case, MonthlySchedule>) return kMonthsPerYear * count(s.daysOfMonth);
        else return count(s.months) * count(s.daysOfMonth);
      },
      schedule);
}

double periodsPerYear(FixedExpenseFrequency frequency) {
  switch (frequency) {
    case FixedExpenseFrequency::daily: return kDaysPerYear;
    case FixedExpenseFrequency::weekly: return kWeeksPerYear;
    case FixedExpenseFrequency::monthly: return kMonthsPerYear;
    case FixedExpenseFrequency::annual: return 1.0;
  }
  // Reached only by a value outside the four enumerators; such an expense then costs 0.
  return 0.0;
}

}  // namespace

double monthlyEquivalent(const FixedExpense& fixedExpense) {
  const std::optional<ScheduleData> schedule = tryParseSchedule(fixedExpense.scheduleData);
  const double perYear = schedule ? bookingsPerYear(*schedule) : periodsPerYear(fixedExpense.frequency);
  // Zero or a negative interval counts as 1, which avoids a division by zero or a negative cost.
  const double interval =
      fixedExpense.frequencyInterval > 1 ? static_cast<double>(fixedExpense.frequencyInterval) : 1.0;
  // For 300 on two days of the month, every second month: 300 × 24 / 2 / 12 = 300.
  return fixedExpense.amount * perYear / interval / kMonthsPerYear;
}

double monthlyFixedCost(const std::vector<FixedExpense>& fixedExpenses) {
  double total = 0.0;
  for (const FixedExpense& fixedExpense : fixedExpenses) {
    if (fixedExpense.active) total += monthlyEquivalent(fixedExpense);
  }
  return total;
}

}  // namespace tarvex
