// SPDX-License-Identifier: MIT
#include "data/models/fixed_expense_schedule.h"

#include <limits>

namespace tarvex {
namespace {

// Converts a schedule between its typed form and its stored JSON text. Reading goes from
// scheduleFromJson to scheduleFromMap, which picks the case by the keys present and checks only
// that the lists hold integers. Ranges are a separate step, isValidSchedule, which
// tryParseSchedule adds for callers that want an empty result instead of an exception. Writing
// applies no range check.
bool scheduleKeyPresent(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && !found->is_null();
}

// A decoded value in the text form of a map's entry: lists as [a, b], texts bare.
std::string scheduleValueText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string text = "[";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i == 0 ? "" : ", ") + scheduleValueText(value[i]);
    return text + "]";
  }
  if (value.is_object()) {
    std::string text = "{";
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      text += (first ? "" : ", ") + key + ": " + scheduleValueText(item);
      first = false;
    }
    return text + "}";
  }
  return value.dump();
}

std::vector<int> scheduleList(const Json& object, const char* key) {
  // Callers test the key with scheduleKeyPresent first, because at() throws its own kind of error
  // for a missing one.
  const Json& value = object.at(key);
  if (!value.is_array()) throw ScheduleTypeError(std::string("scheduleData \"") + key + "\" is not a list");
  std::vector<int> list;
  list.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_number_integer()) {
      throw ScheduleTypeError(std::string("scheduleData \"") + key + "\" holds " + element.dump() + ", not an integer");
    }
    const auto number = element.get<std::int64_t>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
      throw ScheduleTypeError(std::string("scheduleData \"") + key + "\" holds " + element.dump() + ", out of range");
    }
    list.push_back(static_cast<int>(number));
  }
  return list;
}

bool scheduleListWithin(const std::vector<int>& list, int low, int high) {
  // An empty list would never fall due, so it counts as invalid although it decodes without error.
  if (list.empty()) return false;
  for (int value : list)
    if (value < low || value > high) return false;
  return true;
}

Json scheduleArray(const std::vector<int>& list) {
  // Starting from an explicit array makes an empty list come out as []; a default value would be
  // written as null.
  Json array = Json::array();
  for (int value : list) array.push_back(value);
  return array;
}

}  // namespace

std::string scheduleToJson(const ScheduleData& schedule) {
  Json object = Json::object();
  std::visit(
      [&object](const auto& s) {
        using Case = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Case, DailySchedule>) {
          object["hours"] = scheduleArray(s.hours);
        } else if constexpr (std::is_same_v<Case, WeeklySchedule>) {
          object["daysOfWeek"] = scheduleArray(s.daysOfWeek);
        } else if constexpr (std::is_same_v<Case, MonthlySchedule>) {
          object["daysOfMonth"] = scheduleArray(s.daysOfMonth);
        } else {
          object["months"] = scheduleArray(s.months);
          object["daysOfMonth"] = scheduleArray(s.daysOfMonth);
        }
      },
      schedule);
  return object.dump();
}

ScheduleData scheduleFromJson(const std::string& text) {
  const Json decoded = Json::parse(text);
  // Without this check a JSON array would find no key in scheduleFromMap and fail as
  // std::invalid_argument instead of ScheduleTypeError.
  if (!decoded.is_object()) throw ScheduleTypeError("scheduleData is not a JSON object: " + text);
  return scheduleFromMap(decoded);
}

ScheduleData scheduleFromMap(const Json& object) {
  if (scheduleKeyPresent(object, "hours")) return DailySchedule{scheduleList(object, "hours")};
  if (scheduleKeyPresent(object, "daysOfWeek")) return WeeklySchedule{scheduleList(object, "daysOfWeek")};
  // Must come before the monthly test, since both cases have "daysOfMonth":
  // {"months":[3],"daysOfMonth":[1]} would otherwise lose its months and fall due every month.
  // When "months" is null the object is still read as monthly, while "months" alone matches
  // nothing and throws.
  if (scheduleKeyPresent(object, "months") && scheduleKeyPresent(object, "daysOfMonth")) {
    return AnnualSchedule{scheduleList(object, "months"), scheduleList(object, "daysOfMonth")};
  }
  if (scheduleKeyPresent(object, "daysOfMonth")) return MonthlySchedule{scheduleList(object, "daysOfMonth")};
  throw std::invalid_argument("Invalid scheduleData JSON: " + scheduleValueText(object));
}

// Day 31 passes whatever the months are, because pendingDueDates moves it to the last day of a
// shorter month.
bool isValidSchedule(const ScheduleData& schedule) {
  return std::visit(
      [](const auto& s) {
        using Case = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Case, DailySchedule>) return scheduleListWithin(s.hours, 0, 23);
        else if constexpr (std::is_same_v<Case, WeeklySchedule>) return scheduleListWithin(s.daysOfWeek, 1, 7);
        else if constexpr (std::is_same_v<Case, MonthlySchedule>) return scheduleListWithin(s.daysOfMonth, 1, 31);
        else return scheduleListWithin(s.months, 1, 12) && scheduleListWithin(s.daysOfMonth, 1, 31);
      },
      schedule);
}

std::optional<ScheduleData> tryParseSchedule(const std::string& text) noexcept {
  if (text.empty()) return std::nullopt;
  try {
    ScheduleData schedule = scheduleFromJson(text);
    // Decoding alone accepts {"hours":[24]}; this is where it is turned away.
    if (!isValidSchedule(schedule)) return std::nullopt;
    return schedule;
  } catch (...) {
    // Nothing may leave a noexcept function, or the program would terminate, so parse, type and
    // key errors all end as an empty result.
    return std::nullopt;
  }
}

ScheduleData defaultSchedule(FixedExpenseFrequency frequency) {
  switch (frequency) {
    // The inner braces make a list holding the single hour 8, not a list of eight elements.
    case FixedExpenseFrequency::daily: return DailySchedule{{8}};
    case FixedExpenseFrequency::weekly: return WeeklySchedule{{1}};
    case FixedExpenseFrequency::monthly: return MonthlySchedule{{1}};
    case FixedExpenseFrequency::annual: return AnnualSchedule{{1}, {1}};
  }
  // Reached only by a value outside the enumerators, for instance one cast from a number.
  return MonthlySchedule{{1}};
}

std::string defaultScheduleText(FixedExpenseFrequency frequency) { return scheduleToJson(defaultSchedule(frequency)); }

FixedExpenseFrequency frequencyOfSchedule(const ScheduleData& schedule) {
  // Relies on the order of the alternatives in ScheduleData; reordering them would still compile
  // but return the wrong frequency.
  switch (schedule.index()) {
    case 0: return FixedExpenseFrequency::daily;
    case 1: return FixedExpenseFrequency::weekly;
    case 2: return FixedExpenseFrequency::monthly;
    default: return FixedExpenseFrequency::annual;
  }
}

}  // namespace tarvex
