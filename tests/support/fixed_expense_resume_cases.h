// SPDX-License-Identifier: MIT
#pragma once
// Edits that switch a paused fixed expense back on and change its schedule
// at the same time, each worked out by hand: the pause is skipped by the
// schedule being saved, so the next booking is its first due date after the
// resume. Shared by the data-access and the generator tests. 2026: 5 January
// and 13 April are Mondays, 15 April a Wednesday.
#include <cstdint>
#include <optional>
#include <vector>

#include "data/enums/fixed_expense_frequency.h"
#include "data/types/date_time.h"
#include "support/local_time.h"

namespace tarvex::testing {

struct ResumeWithNewSchedule {
  const char* name;
  const char* storedSchedule;  // paused with it
  DateTime lastGenerated;      // before the pause
  FixedExpenseFrequency frequency;
  const char* schedule;  // saved with the resume
  std::int64_t interval;
  std::optional<DateTime> endDate;
  DateTime resumedAt;
  DateTime lastGeneratedAfter;  // as the resume leaves it
  DateTime checkedAt;
  std::vector<DateTime> due;  // what the generator then books at checkedAt
};

inline std::vector<ResumeWithNewSchedule> resumeWithNewScheduleCases() {
  constexpr const char* kFirstOfMonth = R"({"daysOfMonth":[1]})";
  return {
      // Skipped by the stored schedule the resume would leave 1 April and
      // book 1 to 16 April at 09:00: 16 bookings.
      {"monthly on the 1st becomes daily at 09:00", kFirstOfMonth, localTime(2026, 2, 1),
       FixedExpenseFrequency::daily, R"({"hours":[9]})", 1, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 15, 9), localTime(2026, 4, 16, 10), {localTime(2026, 4, 16, 9)}},
      // By the stored schedule: from Monday 13 April, three bookings.
      {"weekly on Mondays becomes daily at 20:00", R"({"daysOfWeek":[1]})", localTime(2026, 1, 5),
       FixedExpenseFrequency::daily, R"({"hours":[20]})", 1, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 14, 20), localTime(2026, 4, 15, 21), {localTime(2026, 4, 15, 20)}},
      // By the stored hour: from 14 April 20:00, 08:00 of the 15th and the 16th.
      {"daily at 20:00 becomes daily at 08:00", R"({"hours":[20]})", localTime(2026, 4, 10, 20),
       FixedExpenseFrequency::daily, R"({"hours":[8]})", 1, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 15, 8), localTime(2026, 4, 16, 9), {localTime(2026, 4, 16, 8)}},
      // By the stored day: from 1 April, the 15th and 1 May.
      {"monthly on the 1st gains the 15th", kFirstOfMonth, localTime(2026, 1, 1), FixedExpenseFrequency::monthly,
       R"({"daysOfMonth":[1,15]})", 1, std::nullopt, localTime(2026, 4, 20, 12), localTime(2026, 4, 15),
       localTime(2026, 5, 2), {localTime(2026, 5, 1)}},
      // Counted from January: April was due in the pause, July is next (by
      // the stored interval: from 1 May, August).
      {"every month becomes every third month", kFirstOfMonth, localTime(2026, 1, 1), FixedExpenseFrequency::monthly,
       kFirstOfMonth, 3, std::nullopt, localTime(2026, 5, 20, 12), localTime(2026, 4, 1), localTime(2026, 8, 2),
       {localTime(2026, 7, 1)}},
      // By the stored 1 March: the 5th of March, April and May.
      {"annual on 1 March becomes monthly on the 5th", R"({"months":[3],"daysOfMonth":[1]})", localTime(2025, 3, 1),
       FixedExpenseFrequency::monthly, R"({"daysOfMonth":[5]})", 1, std::nullopt, localTime(2026, 4, 20, 12),
       localTime(2026, 4, 5), localTime(2026, 5, 6), {localTime(2026, 5, 5)}},
      // Nothing of the new schedule fell due in the pause: the date stays.
      {"monthly becomes annual on 1 June", kFirstOfMonth, localTime(2026, 1, 1), FixedExpenseFrequency::annual,
       R"({"months":[6],"daysOfMonth":[1]})", 1, std::nullopt, localTime(2026, 4, 20, 12), localTime(2026, 1, 1),
       localTime(2026, 6, 2), {localTime(2026, 6, 1)}},
      // By the stored 1 April: the 2nd, 6th, 9th, 13th and 16th.
      {"monthly on the 1st becomes weekly on Mondays and Thursdays", kFirstOfMonth, localTime(2026, 2, 1),
       FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1,4]})", 1, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 13), localTime(2026, 4, 16, 10), {localTime(2026, 4, 16)}},
      // Every other week counted from the week of 5 January: Friday 3 April
      // was due in the pause (by the stored Monday 13 April, the weeks would
      // count from that one).
      {"weekly on Mondays becomes every other Friday", R"({"daysOfWeek":[1]})", localTime(2026, 1, 5),
       FixedExpenseFrequency::weekly, R"({"daysOfWeek":[5]})", 2, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 3), localTime(2026, 4, 18, 10), {localTime(2026, 4, 17)}},
      // By the stored 1 March 2026: 1 April 2026 and 2027.
      {"annual on 1 March becomes annual on 1 April", R"({"months":[3],"daysOfMonth":[1]})", localTime(2025, 3, 1),
       FixedExpenseFrequency::annual, R"({"months":[4],"daysOfMonth":[1]})", 1, std::nullopt,
       localTime(2026, 4, 20, 12), localTime(2026, 4, 1), localTime(2027, 4, 2), {localTime(2027, 4, 1)}},
      {"daily at 09:00 becomes annual on 14 February", R"({"hours":[9]})", localTime(2026, 1, 10, 9),
       FixedExpenseFrequency::annual, R"({"months":[2],"daysOfMonth":[14]})", 1, std::nullopt,
       localTime(2026, 4, 15, 12), localTime(2026, 2, 14), localTime(2027, 2, 15), {localTime(2027, 2, 14)}},
      {"weekly on Mondays becomes monthly on the 10th", R"({"daysOfWeek":[1]})", localTime(2026, 1, 5),
       FixedExpenseFrequency::monthly, R"({"daysOfMonth":[10]})", 1, std::nullopt, localTime(2026, 4, 15, 12),
       localTime(2026, 4, 10), localTime(2026, 5, 11), {localTime(2026, 5, 10)}},
      // The end date saved with it: by the stored schedule 1 to 11 April.
      {"monthly becomes daily at 09:00 ending on 12 April", kFirstOfMonth, localTime(2026, 2, 1),
       FixedExpenseFrequency::daily, R"({"hours":[9]})", 1, localTime(2026, 4, 12), localTime(2026, 4, 15, 12),
       localTime(2026, 4, 11, 9), localTime(2026, 4, 16, 10), {}},
  };
}

}  // namespace tarvex::testing
