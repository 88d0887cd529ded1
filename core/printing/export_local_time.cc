// SPDX-License-Identifier: MIT
#include "core/printing/export_local_time.h"

#include <cstdio>
#include <ctime>

namespace tarvex {

// Breaks a time point into local calendar parts, which the three formatters print in fixed
// patterns. Rounding the seconds down leaves 0 to 999 milliseconds: 250 ms before the epoch
// becomes second -1 and 750 ms. localtime_r fills a tm owned by the caller, so calls do not share
// the static buffer of localtime.
ExportLocalTime exportLocalTime(ExportDateTime time) {
  using namespace std::chrono;
  // Whole seconds toward the past, so a time before the epoch keeps its
  // milliseconds positive.
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto millis = duration_cast<milliseconds>(time - seconds).count();
  const std::time_t whole = system_clock::to_time_t(seconds);
  std::tm parts{};
  localtime_r(&whole, &parts);
  // A tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3.
  return ExportLocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                         parts.tm_min,         parts.tm_sec,      static_cast<int>(millis)};
}

std::string exportDateTimeText(ExportDateTime time) {
  const ExportLocalTime t = exportLocalTime(time);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

std::string exportDayMonthYear(ExportDateTime time) {
  const ExportLocalTime t = exportLocalTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%d", t.day, t.month, t.year);
  return text;
}

std::string exportIsoDate(ExportDateTime time) {
  const ExportLocalTime t = exportLocalTime(time);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

}  // namespace tarvex
