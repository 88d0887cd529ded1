// SPDX-License-Identifier: MIT
#pragma once
// The schedule a fixed expense keeps in its schedule_data column: the compact
// JSON text of one object, {"hours":[8,14]} for a daily one,
// {"daysOfWeek":[1,3,5]} for a weekly one, {"daysOfMonth":[1,15]} for a
// monthly one and {"months":[3,9],"daysOfMonth":[1]} for an annual one. The
// generator, the form, the sync layer and the demo data all read and write
// this one text.
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/fixed_expense_frequency.h"

namespace tarvex {

/// Hours of the day, 0 to 23.
struct DailySchedule {
  std::vector<int> hours;
  bool operator==(const DailySchedule&) const = default;
};
/// ISO weekdays, Monday 1 to Sunday 7.
struct WeeklySchedule {
  std::vector<int> daysOfWeek;
  bool operator==(const WeeklySchedule&) const = default;
};
/// Days of the month, 1 to 31 (a day the month lacks falls on its last day).
struct MonthlySchedule {
  std::vector<int> daysOfMonth;
  bool operator==(const MonthlySchedule&) const = default;
};
/// Every listed day of every listed month.
struct AnnualSchedule {
  std::vector<int> months;
  std::vector<int> daysOfMonth;
  bool operator==(const AnnualSchedule&) const = default;
};

/// The four cases; the lists keep the order they were given in, repeats too.
using ScheduleData = std::variant<DailySchedule, WeeklySchedule, MonthlySchedule, AnnualSchedule>;

/// A value of the object that is not an array, or an element that is not a
/// JSON integer ("8", 8.0); also a text that is not a JSON object.
class ScheduleTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The stored text: no blanks, "months" before "daysOfMonth".
std::string scheduleToJson(const ScheduleData& schedule);
/// Decodes the text, which must be a JSON object, then scheduleFromMap.
/// @throw Json::parse_error for text that is not JSON; ScheduleTypeError;
///        std::invalid_argument as scheduleFromMap
ScheduleData scheduleFromJson(const std::string& text);
/// The first present key (its value not null) decides: "hours" daily, else
/// "daysOfWeek" weekly, else "months" with "daysOfMonth" annual, else
/// "daysOfMonth" monthly; the other keys are ignored.
/// @throw std::invalid_argument "Invalid scheduleData JSON: {key: value, ...}"
///        when none matches; ScheduleTypeError for a list that is not one of integers
ScheduleData scheduleFromMap(const Json& object);
/// Every list of the case non-empty and every element in its range.
bool isValidSchedule(const ScheduleData& schedule);
/// The validating reader: nothing for an empty text, for any failure of
/// scheduleFromJson and for a schedule that is not valid. Never throws.
std::optional<ScheduleData> tryParseSchedule(const std::string& text) noexcept;

/// The frequency's default: daily at 8, weekly on Monday, monthly on the 1st,
/// annually on 1 January.
ScheduleData defaultSchedule(FixedExpenseFrequency frequency);
/// The compact JSON text of defaultSchedule(frequency).
std::string defaultScheduleText(FixedExpenseFrequency frequency);
/// The frequency whose case the schedule is.
FixedExpenseFrequency frequencyOfSchedule(const ScheduleData& schedule);

}  // namespace tarvex
