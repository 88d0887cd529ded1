// SPDX-License-Identifier: MIT
#include "data/models/fixed_expense_schedule.h"

#include "core/values/value_type.h"

namespace tarvex {

std::string defaultScheduleText(FixedExpenseFrequency frequency) {
  Json schedule = Json::object();
  switch (frequency) {
    case FixedExpenseFrequency::daily: schedule["hours"] = Json::array({8}); break;
    case FixedExpenseFrequency::weekly: schedule["daysOfWeek"] = Json::array({1}); break;
    case FixedExpenseFrequency::monthly: schedule["daysOfMonth"] = Json::array({1}); break;
    case FixedExpenseFrequency::annual:
      schedule["months"] = Json::array({1});
      schedule["daysOfMonth"] = Json::array({1});
      break;
  }
  return schedule.dump();
}

}  // namespace tarvex
