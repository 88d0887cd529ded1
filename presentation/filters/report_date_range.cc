// SPDX-License-Identifier: MIT
#include "presentation/filters/report_date_range.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

std::tm localPartsOf(DateTime moment) {
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  return parts;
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
  parts.tm_isdst = -1;
  return DateTime::fromSeconds(static_cast<std::int64_t>(std::mktime(&parts)));
}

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
      return {startOfCalendarDay(calendarDayOf(local)), endOfCalendarDay(calendarDayOf(local))};
    case ReportDatePreset::thisWeek: {
      const int weekday = localPartsOf(local).tm_wday;  // 0 Sunday … 6 Saturday
      // Counted in calendar days, not in 24-hour steps: in the week summer
      // time ends, a late Sunday evening less 6 × 24 hours is Tuesday.
      CalendarDay monday = calendarDayOf(local);
      monday.day -= weekday == 0 ? 6 : weekday - 1;  // mktime carries into the month before
      return {startOfCalendarDay(monday), endOfCalendarDay(calendarDayOf(local))};
    }
    case ReportDatePreset::thisMonth: {
      CalendarDay first = calendarDayOf(local);
      first.day = 1;
      return {startOfCalendarDay(first), endOfCalendarDay(calendarDayOf(local))};
    }
    case ReportDatePreset::all:
    case ReportDatePreset::custom:
      break;
  }
  return {};
}

std::optional<SalesGrowthWindow> reportGrowthComparisonWindow(const ReportDateRange& range, DateTime now) {
  if (!range.start) return std::nullopt;
  CalendarDay previous = calendarDayOf(*range.start);
  // On the first of a month (or a Monday) today's range is also the month's
  // (or the week's) so far: one day is compared with the day before.
  const ReportDatePreset preset = reportDatePresetMatches(ReportDatePreset::today, range, now)
                                      ? ReportDatePreset::today
                                      : resolveReportDatePreset(range, now);
  switch (preset) {
    case ReportDatePreset::today:
      previous.day -= 1;  // mktime carries into the month before
      break;
    case ReportDatePreset::thisWeek:
      previous.day -= 7;
      break;
    case ReportDatePreset::thisMonth:
      previous.month -= 1;  // and into the year before
      break;
    case ReportDatePreset::all:
    case ReportDatePreset::custom:
      return std::nullopt;
  }
  const DateTime previousStart = startOfCalendarDay(previous);
  const std::int64_t elapsed = now.millisecondsSinceEpoch() - range.start->millisecondsSinceEpoch();
  const std::int64_t lastOfPrevious = range.start->millisecondsSinceEpoch() - 1;
  return SalesGrowthWindow{previousStart, DateTime::fromMilliseconds(std::min(
                                              previousStart.millisecondsSinceEpoch() + elapsed, lastOfPrevious))};
}

bool sameCalendarDay(const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
  if (!a || !b) return !a && !b;
  return calendarDayOf(*a) == calendarDayOf(*b);
}

bool reportDatePresetMatches(ReportDatePreset preset, const ReportDateRange& range, DateTime now) {
  if (preset == ReportDatePreset::all) return !range.start;
  if (preset == ReportDatePreset::custom) return false;
  const ReportDateRange own = reportDatePresetRange(preset, now);
  return sameCalendarDay(own.start, range.start) && sameCalendarDay(own.end, range.end);
}

ReportDatePreset resolveReportDatePreset(const ReportDateRange& range, DateTime now) {
  if (!range.start) return ReportDatePreset::all;
  for (ReportDatePreset preset : {ReportDatePreset::thisMonth, ReportDatePreset::thisWeek, ReportDatePreset::today})
    if (reportDatePresetMatches(preset, range, now)) return preset;
  return ReportDatePreset::custom;
}

ReportDatePreset ReportPresetChoice::active(const ReportDateRange& range, DateTime now) {
  if (chosen_ && reportDatePresetMatches(*chosen_, range, now)) return *chosen_;
  chosen_.reset();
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
