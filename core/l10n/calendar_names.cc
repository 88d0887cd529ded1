// SPDX-License-Identifier: MIT
#include "core/l10n/calendar_names.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <utility>

#include "core/l10n/icu_text.h"

namespace tarvex {
namespace {

// Gets weekday and month names by formatting a chosen day of 2024 with ICU, so the names come from
// ICU's locale data instead of tables here. Both public functions only work out the day's offset
// from 1 January.
constexpr double kMillisecondsPerDay = 86400000.0;
// 2024-01-01, a Monday, in days since 1970.
constexpr double kFirstMondayOf2024 = 19723.0;
// Offsets for a leap year: March starts at 31 + 29 = 60.
constexpr int kDaysBeforeMonth2024[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};

// `pattern` of the instant at noon UTC of 2024 day `dayOfYear` (0 = 1 January):
// the same calendar day in every zone.
std::string formatNoonOf2024(int dayOfYear, const char* pattern, int fallback, std::string_view localeName) {
  const UDate at = (kFirstMondayOf2024 + dayOfYear) * kMillisecondsPerDay + kMillisecondsPerDay / 2;
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString(pattern), icu::Locale(std::string(localeName).c_str()), status);
  if (U_FAILURE(status)) return std::to_string(fallback);
  // The formatter takes ownership of the zone, so it is not deleted here.
  formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
  icu::UnicodeString text;
  formatter.format(at, text);
  return utf8Text(std::move(text), true);
}

}  // namespace

std::string weekdayShortName(int weekday, std::string_view localeName) {
  // The year starts on a Monday, so weekday 3 becomes day 2, 3 January, a Wednesday.
  return formatNoonOf2024(weekday - 1, "E", weekday, localeName);
}

std::string monthShortName(int month, std::string_view localeName) {
  // Guards the array index below.
  if (month < 1 || month > 12) return std::to_string(month);
  return formatNoonOf2024(kDaysBeforeMonth2024[month - 1], "LLL", month, localeName);
}

}  // namespace tarvex
