// SPDX-License-Identifier: MIT
#include "data/demo/demo_calendar.h"

#include <cmath>
#include <ctime>

#include "data/demo/demo_random.h"

namespace tarvex::demo {

// Converts between instants and local calendar days through the C library's broken-down time, in
// the process's time zone. mktime normalises fields that overflow, and day arithmetic works at
// noon, clear of daylight-saving shifts.
double roundCents(double amount) { return std::round(amount * 100.0) / 100.0; }

LocalDay localDayOf(DateTime moment) {
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm local{};
  localtime_r(&seconds, &local);
  return LocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

DateTime atLocal(const LocalDay& day, int hour, int minute) {
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  local.tm_hour = hour;
  local.tm_min = minute;
  // A negative flag makes mktime work out whether daylight saving applies; zero would put summer
  // times an hour off.
  local.tm_isdst = -1;
  return DateTime::fromSeconds(static_cast<std::int64_t>(std::mktime(&local)));
}

LocalDay addDays(const LocalDay& day, int days) {
  // Noon keeps a daylight-saving change from moving the date.
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  // 31 January plus 1 asks for day 32, which mktime turns into 1 February.
  local.tm_mday = day.day + days;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  std::mktime(&local);
  return LocalDay{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

int isoWeekday(const LocalDay& day) {
  std::tm local{};
  local.tm_year = day.year - 1900;
  local.tm_mon = day.month - 1;
  local.tm_mday = day.day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  std::mktime(&local);
  return local.tm_wday == 0 ? 7 : local.tm_wday;
}

int daysBetween(const LocalDay& from, const LocalDay& to) {
  const auto noonSeconds = [](const LocalDay& d) { return atLocal(d, 12).secondsSinceEpoch(); };
  // Rounding absorbs a 23- or 25-hour day: 82800 / 86400 is about 0.96, which still counts as 1.
  return static_cast<int>(std::llround(static_cast<double>(noonSeconds(to) - noonSeconds(from)) / 86400.0));
}

}  // namespace tarvex::demo
