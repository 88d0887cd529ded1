// SPDX-License-Identifier: MIT
#pragma once
// Local calendar days for the demo run: a day, its clock times and weekdays.
#include "data/types/date_time.h"

namespace tarvex::demo {

struct LocalDay {
  int year = 1970, month = 1, day = 1;
  bool operator==(const LocalDay&) const = default;
};

LocalDay localDayOf(DateTime moment);
/// The local time hh:mm on that day (minutes may run past the hour).
DateTime atLocal(const LocalDay& day, int hour, int minute = 0);
LocalDay addDays(const LocalDay& day, int days);
/// 1 Monday … 7 Sunday.
int isoWeekday(const LocalDay& day);
/// Whole calendar days from `from` to `to`.
int daysBetween(const LocalDay& from, const LocalDay& to);

inline DateTime plusMinutes(DateTime moment, std::int64_t minutes) {
  return DateTime::fromMicroseconds(moment.microsecondsSinceEpoch() + minutes * 60'000'000);
}
inline DateTime plusHours(DateTime moment, std::int64_t hours) { return plusMinutes(moment, hours * 60); }
inline DateTime minusDays(DateTime moment, std::int64_t days) { return plusHours(moment, -24 * days); }

}  // namespace tarvex::demo
