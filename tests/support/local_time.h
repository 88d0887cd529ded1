// SPDX-License-Identifier: MIT
#pragma once
// Wall-clock instants in the local time zone, and a scoped change of that zone.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "data/types/date_time.h"

namespace tarvex::testing {

/// The seconds of a day that has no change of summer time.
inline constexpr std::int64_t kDay = 24 * 60 * 60;

/// The instant of a wall-clock time in the current local time zone (the zone
/// decides whether summer time applies).
inline DateTime localTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return DateTime::fromSeconds(std::mktime(&t));
}

/// Runs a test body in another local time zone (POSIX form, no zone files needed).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    if (const char* current = std::getenv("TZ")) previous_ = current;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (previous_) {
      setenv("TZ", previous_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_{};
};

}  // namespace tarvex::testing
