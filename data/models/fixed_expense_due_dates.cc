// SPDX-License-Identifier: MIT
#include "data/models/fixed_expense_due_dates.h"

#include <algorithm>
#include <ctime>

#include "core/utils/uuid.h"

namespace tarvex {
namespace {

// Our own namespace of the booked expenses' ids (a fixed random UUID).
constexpr const char* kFixedExpenseBookingNamespace = "6f1c3e52-9a47-4d0b-8b1e-2f7a9c4d5e60";

// Works out when a fixed expense falls due. pendingDueDates walks the days, months or years from
// the anchor to now, skips those the interval leaves out and passes each candidate instant through
// one filter. The walk runs on plain day, month and year numbers, which localDayOf and localMoment
// tie to real instants, so clock changes do not disturb the count. fixedExpenseBookingId turns a
// due date into a repeatable id.
LocalDay dayFromCivilNumber(long long z) {
  // H. Hinnant's civil_from_days.
  z += 719468;
  // Division truncates toward zero, so negative numbers are shifted first to round down: -1 gives
  // era -1, not 0.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months are counted from March, which puts the leap day at the end of the year. Day 0 reaches
  // here with y 1969 and doy 306, so mp is 10, d is 1 and m is 1; January and February then add a
  // year, giving 1970-01-01.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  return LocalDay{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

// Months on one continuous scale, so that a walk crosses year ends: January 2024 is 24288, and
// dividing by 12 gives back the year, with the remainder as the month from 0.
long long monthNumber(LocalDay day) { return static_cast<long long>(day.year) * 12 + (day.month - 1); }

// Mondays' day numbers: a date's Monday lies (weekday - 1) days before it.
long long mondayNumber(LocalDay day) { return civilDayNumber(day) - (isoWeekday(day) - 1); }

}  // namespace

LocalDay localDayOf(DateTime moment) {
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return LocalDay{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

DateTime localMoment(LocalDay day, int hour) {
  std::tm parts{};
  parts.tm_year = day.year - 1900;
  parts.tm_mon = day.month - 1;
  parts.tm_mday = day.day;
  parts.tm_hour = hour;
  // Lets mktime decide whether daylight saving applies on that day; a fixed 0 would move summer
  // dates by an hour.
  parts.tm_isdst = -1;
  return DateTime::fromSeconds(static_cast<std::int64_t>(std::mktime(&parts)));
}

long long civilDayNumber(LocalDay day) {
  // H. Hinnant's days_from_civil.
  const long long y = static_cast<long long>(day.year) - (day.month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long mp = day.month > 2 ? day.month - 3 : day.month + 9;
  const long long doy = (153 * mp + 2) / 5 + day.day - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int isoWeekday(LocalDay day) {
  // 1970-01-01 was a Thursday (4).
  const long long n = civilDayNumber(day);
  // The added 7 keeps the remainder from being negative before 1970, and 3 is Thursday counted
  // from Monday 0. Day -1 gives (-1 + 7 + 3) % 7 = 2, a Wednesday.
  const long long weekday = ((n % 7) + 7 + 3) % 7;  // Monday 0
  return static_cast<int>(weekday) + 1;
}

// The month must be 1 to 12, as it indexes the table.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool isIntervalDayActive(LocalDay day, LocalDay anchor, int interval) {
  // Also keeps an interval of 0 away from the remainder below.
  if (interval <= 1) return true;
  const long long count = civilDayNumber(day) - civilDayNumber(anchor);
  return count >= 0 && count % interval == 0;
}

bool isIntervalWeekActive(LocalDay day, LocalDay anchor, int interval) {
  if (interval <= 1) return true;
  // Two Mondays are always a multiple of 7 days apart, so the division is exact. A Friday anchor
  // and the Monday after it are 3 days but one whole week apart.
  const long long weeks = (mondayNumber(day) - mondayNumber(anchor)) / 7;
  return weeks >= 0 && weeks % interval == 0;
}

std::vector<DateTime> pendingDueDates(const FixedExpense& fixedExpense, const ScheduleData& schedule, DateTime now) {
  const DateTime anchor = fixedExpense.lastGeneratedDate.value_or(fixedExpense.createdAt);
  const std::optional<DateTime> endDate = fixedExpense.endDate;
  const int interval = static_cast<int>(fixedExpense.frequencyInterval);
  const LocalDay anchorDay = localDayOf(anchor);
  const LocalDay today = localDayOf(now);
  std::vector<DateTime> dates;
  const auto consider = [&](DateTime candidate) {
    // The walks start at the beginning of the anchor's period, so earlier candidates must be
    // dropped here. With an anchor at 10:00 and hours 8 and 14, only 14:00 is kept on the first
    // day. The strict lower bound also stops the last generated date from coming up again.
    if (candidate <= anchor || candidate > now) return;
    if (endDate && candidate > *endDate) return;
    dates.push_back(candidate);
  };
  // An end date before the anchor leaves nothing to visit.
  if (endDate && *endDate <= anchor) return dates;
  const long long firstDay = civilDayNumber(anchorDay);
  const long long lastDay = civilDayNumber(today);
  std::visit(
      [&](const auto& s) {
        using Case = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Case, DailySchedule>) {
          if (s.hours.empty()) return;
          for (long long n = firstDay; n <= lastDay; ++n) {
            const LocalDay day = dayFromCivilNumber(n);
            if (!isIntervalDayActive(day, anchorDay, interval)) continue;
            for (int hour : s.hours) consider(localMoment(day, hour));
          }
        } else if constexpr (std::is_same_v<Case, WeeklySchedule>) {
          if (s.daysOfWeek.empty()) return;
          for (long long n = firstDay; n <= lastDay; ++n) {
            const LocalDay day = dayFromCivilNumber(n);
            const int weekday = isoWeekday(day);
            if (std::find(s.daysOfWeek.begin(), s.daysOfWeek.end(), weekday) == s.daysOfWeek.end()) continue;
            if (!isIntervalWeekActive(day, anchorDay, interval)) continue;
            consider(localMoment(day));
          }
        } else if constexpr (std::is_same_v<Case, MonthlySchedule>) {
          if (s.daysOfMonth.empty()) return;
          const long long first = monthNumber(anchorDay);
          const long long last = monthNumber(today);
          for (long long m = first; m <= last; ++m) {
            if (interval > 1 && (m - first) % interval != 0) continue;
            const int year = static_cast<int>(m / 12);
            const int month = static_cast<int>(m % 12) + 1;
            for (int day : s.daysOfMonth) {
              // Days 30 and 31 both become 30 in April, which adds the same instant twice; the
              // ordinal of fixedExpenseBookingId keeps their ids apart.
              consider(localMoment(LocalDay{year, month, std::min(day, daysInMonth(year, month))}));
            }
          }
        } else {
          if (s.months.empty() || s.daysOfMonth.empty()) return;
          for (int year = anchorDay.year; year <= today.year; ++year) {
            if (interval > 1 && (year - anchorDay.year) % interval != 0) continue;
            for (int month : s.months) {
              for (int day : s.daysOfMonth) {
                consider(localMoment(LocalDay{year, month, std::min(day, daysInMonth(year, month))}));
              }
            }
          }
        }
      },
      schedule);
  // The schedule's lists keep the order they were given in, so hours 14 and 8 arrive here out of
  // order.
  std::stable_sort(dates.begin(), dates.end());
  return dates;
}

std::string fixedExpenseBookingId(const std::string& fixedExpenseId, DateTime due, int ordinal) {
  std::string name = fixedExpenseId + "@" + std::to_string(due.secondsSinceEpoch());
  // The first booking carries no suffix: "a@100" is followed by "a@100#1" for the next one at that
  // instant. Changing this format would change the ids of dates already booked.
  if (ordinal > 0) name += "#" + std::to_string(ordinal);
  return nameBasedUuid(kFixedExpenseBookingNamespace, name);
}

}  // namespace tarvex
