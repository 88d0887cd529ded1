// SPDX-License-Identifier: MIT
#include "presentation/filters/report_date_range.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "data/models/fixed_expense_due_dates.h"

namespace tarvex {
namespace {

// Converts between moments and local calendar days, and builds on that the preset ranges, their
// recognition and the growth comparison window. A preset becomes a range of whole days; later the
// range is compared by day with a freshly made one, so a range of today kept past midnight stops
// matching. Day arithmetic may leave a CalendarDay outside the calendar, such as day -1 or month
// 0, and startOfCalendarDay resolves it through mktime. The state kept between calls is the pick
// in ReportPresetChoice.
std::tm localPartsOf(DateTime moment) {
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
}

// Counted on the calendar, not in hours: a day of 23 or 25 hours is one day.
int calendarDaysBetween(CalendarDay from, CalendarDay to) {
  return static_cast<int>(civilDayNumber({to.year, to.month, to.day}) -
                          civilDayNumber({from.year, from.month, from.day}));
}

}  // namespace

std::string reportDatePresetLabel(ReportDatePreset preset, const AppLocalizations& l10n) {
  switch (preset) {
    case ReportDatePreset::all:
      return std::string(l10n.sTodasLasFechas());
    case ReportDatePreset::today:
      return std::string(l10n.commonToday());
    case ReportDatePreset::thisWeek:
      return std::string(l10n.commonThisWeek());
    case ReportDatePreset::thisMonth:
      return std::string(l10n.commonThisMonth());
    case ReportDatePreset::custom:
      break;
  }
  return std::string(l10n.sRango());
}

CalendarDay calendarDayOf(DateTime moment) {
  const std::tm parts = localPartsOf(moment);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

DateTime startOfCalendarDay(CalendarDay day) {
  std::tm parts{};
  parts.tm_year = day.year - 1900;
  parts.tm_mon = day.month - 1;
  parts.tm_mday = day.day;
  // -1 lets mktime work out whether summer time applies on that day; 0 would read midnight as
  // standard time and shift it in summer.
  parts.tm_isdst = -1;
  return DateTime::fromSeconds(static_cast<std::int64_t>(std::mktime(&parts)));
}

// Found from the next midnight less one millisecond, not by adding 24 hours to the start, so days
// of 23 or 25 hours also end at the right moment.
DateTime endOfCalendarDay(CalendarDay day) {
  std::tm parts{};
  parts.tm_year = day.year - 1900;
  parts.tm_mon = day.month - 1;
  parts.tm_mday = day.day + 1;  // mktime carries into the next month
  parts.tm_isdst = -1;
  return DateTime::fromMilliseconds(static_cast<std::int64_t>(std::mktime(&parts)) * 1000 - 1);
}

ReportDateRange calendarDaysRange(CalendarDay first, CalendarDay last) {
  if (last < first) std::swap(first, last);
  return {startOfCalendarDay(first), endOfCalendarDay(last)};
}

ReportDateRange reportDatePresetRange(ReportDatePreset preset, DateTime now) {
  const DateTime local = now.toLocal();
  switch (preset) {
    case ReportDatePreset::today:
      return {startOfCalendarDay(calendarDayOf(local)), endOfCalendarDay(calendarDayOf(local)), preset};
    case ReportDatePreset::thisWeek: {
      const int weekday = localPartsOf(local).tm_wday;  // 0 Sunday … 6 Saturday
      // Counted in calendar days, not in 24-hour steps: in the week summer
      // time ends, a late Sunday evening less 6 × 24 hours is Tuesday.
      CalendarDay monday = calendarDayOf(local);
      // The week runs from Monday to Sunday, so Sunday (0) goes back six days and Wednesday (3)
      // two. On Wednesday the 1st the day becomes -1, the last but one of the month before.
      monday.day -= weekday == 0 ? 6 : weekday - 1;  // mktime carries into the month before
      return {startOfCalendarDay(monday), endOfCalendarDay(calendarDayOf(local)), preset};
    }
    case ReportDatePreset::thisMonth: {
      CalendarDay first = calendarDayOf(local);
      first.day = 1;
      return {startOfCalendarDay(first), endOfCalendarDay(calendarDayOf(local)), preset};
    }
    case ReportDatePreset::all:
    case ReportDatePreset::custom:
      break;
  }
  return {};
}

std::optional<SalesGrowthWindow> reportGrowthComparisonWindow(const ReportDateRange& range, DateTime now) {
  if (!range.start) return std::nullopt;
  // The named preset counts only while its days still match. Without it, today's range on a Monday
  // would read as this week and be compared with the Monday before instead of with Sunday.
  const ReportDatePreset preset = range.preset && reportDatePresetMatches(*range.preset, range, now)
                                      ? *range.preset
                                      : resolveReportDatePreset(range, now);
  const CalendarDay first = calendarDayOf(*range.start);
  CalendarDay previous = first;  // mktime carries each step into the month or year before
  switch (preset) {
    case ReportDatePreset::today:
      previous.day -= 1;
      break;
    case ReportDatePreset::thisWeek:
      previous.day -= 7;
      break;
    case ReportDatePreset::thisMonth:
      previous.month -= 1;
      break;
    case ReportDatePreset::all:
    case ReportDatePreset::custom:
      return std::nullopt;
  }
  // As many calendar days into the period before as today is into this one,
  // at the same time of day: measured in days, not hours, so a change of
  // summer time in between moves neither end.
  const std::tm at = localPartsOf(now);
  std::tm end{};
  end.tm_year = previous.year - 1900;
  end.tm_mon = previous.month - 1;
  end.tm_mday = previous.day + calendarDaysBetween(first, calendarDayOf(now));
  end.tm_hour = at.tm_hour;
  end.tm_min = at.tm_min;
  end.tm_sec = at.tm_sec;
  end.tm_isdst = -1;
  // mktime works in whole seconds, so the milliseconds of now are added back.
  const std::int64_t previousEnd =
      static_cast<std::int64_t>(std::mktime(&end)) * 1000 + now.millisecondsSinceEpoch() % 1000;
  // Never into this period: a month before that is shorter ends with it.
  const std::int64_t lastOfPrevious = range.start->millisecondsSinceEpoch() - 1;
  // On 31 March 2025 this month gives 1 February as previous and an end day of 1 + 30 = 31, which
  // mktime reads as 3 March; the smaller value, the last millisecond of February, is taken. On 10
  // March the window ends on 10 February.
  return SalesGrowthWindow{startOfCalendarDay(previous),
                           DateTime::fromMilliseconds(std::min(previousEnd, lastOfPrevious))};
}

bool sameCalendarDay(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
  if (!a || !b) return !a && !b;
  return calendarDayOf(*a) == calendarDayOf(*b);
}

bool reportDatePresetMatches(ReportDatePreset preset, const ReportDateRange& range, DateTime now) {
  // The end is not looked at here, as a range without a start means all dates whatever its end.
  if (preset == ReportDatePreset::all) return !range.start;
  if (preset == ReportDatePreset::custom) return false;
  const ReportDateRange own = reportDatePresetRange(preset, now);
  return sameCalendarDay(own.start, range.start) && sameCalendarDay(own.end, range.end);
}

ReportDatePreset resolveReportDatePreset(const ReportDateRange& range, DateTime now) {
  if (!range.start) return ReportDatePreset::all;
  // From the longest period to the shortest, since their days can coincide: on Monday the 1st all
  // three match and this month is given.
  for (ReportDatePreset preset : {ReportDatePreset::thisMonth, ReportDatePreset::thisWeek, ReportDatePreset::today})
    if (reportDatePresetMatches(preset, range, now)) return preset;
  return ReportDatePreset::custom;
}

ReportDatePreset ReportPresetChoice::active(const ReportDateRange& range, DateTime now) {
  // The user's pick goes before the preset the range names. Once it fails to match it is
  // forgotten, so it does not come back when a later range would match it again.
  if (chosen_ && reportDatePresetMatches(*chosen_, range, now)) return *chosen_;
  chosen_.reset();
  if (range.preset && reportDatePresetMatches(*range.preset, range, now)) return *range.preset;
  return resolveReportDatePreset(range, now);
}

std::string formatShortDate(DateTime moment) {
  const CalendarDay day = calendarDayOf(moment);
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", day.day, day.month, day.year);
  return text;
}

std::optional<std::string> formatShortDateRange(const ReportDateRange& range) {
  if (!range.start) return std::nullopt;
  return formatShortDate(*range.start) + " - " + (range.end ? formatShortDate(*range.end) : std::string("..."));
}

}  // namespace tarvex
