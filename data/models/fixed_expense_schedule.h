// SPDX-License-Identifier: MIT
#pragma once
// The schedule a fixed expense keeps in its schedule_data column: the JSON
// text of one object, {"hours": [...]} for a daily one, {"daysOfWeek": [...]}
// for a weekly one, {"daysOfMonth": [...]} for a monthly one and
// {"months": [...], "daysOfMonth": [...]} for an annual one.
#include <string>

#include "data/enums/fixed_expense_frequency.h"

namespace tarvex {

/// The compact JSON text of the frequency's default schedule: daily at 8,
/// weekly on day 1, monthly on day 1, annually on the first of month 1.
std::string defaultScheduleText(FixedExpenseFrequency frequency);

}  // namespace tarvex
