// SPDX-License-Identifier: MIT
#pragma once
// The date range a report screen filters by, its quick presets and the local
// calendar days they are made of. Dates are in the process's local time zone.

#include <array>
#include <optional>
#include <string>

#include "data/models/sales_growth.h"
#include "data/types/date_time.h"

namespace tarvex {

class AppLocalizations;

enum class ReportDatePreset { all, today, thisWeek, thisMonth, custom };

/// A range without a start means all dates.
struct ReportDateRange {
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  /// The preset the range was made from (today, this week or this month),
  /// none for any other: on the first day of a week or a month the days
  /// alone cannot tell the three apart, and growth compares each with its
  /// own period before.
  std::optional<ReportDatePreset> preset{};
  bool operator==(const ReportDateRange&) const = default;
};

inline constexpr std::array<ReportDatePreset, 5> reportDatePresets{
    ReportDatePreset::all, ReportDatePreset::today, ReportDatePreset::thisWeek, ReportDatePreset::thisMonth,
    ReportDatePreset::custom};

std::string reportDatePresetLabel(ReportDatePreset preset, const AppLocalizations& l10n);

/// The preset's range at `now`: it starts at 00:00 of today, of this week's
/// Monday or of the month's first day and ends at the last millisecond of
/// today, so the sales made later today still count, and it names the
/// preset; all and custom give no start and no end.
ReportDateRange reportDatePresetRange(ReportDatePreset preset, DateTime now);

/// The window a growth report compares `range` with at `now`. A range of
/// today, this week or this month (the one it names while its days still
/// match, else the one its days read as) is still under way: it is compared
/// with the same part of the day, week or month before, from its start to
/// the same day of it at the same time of day (this week on a Monday at
/// 15:00: last Monday from 00:00 to 15:00; this month on the 31st: the whole
/// month before when it is shorter). Other ranges give none: the window of
/// the same length before.
std::optional<SalesGrowthWindow> reportGrowthComparisonWindow(const ReportDateRange& range, DateTime now);

/// A local calendar day.
struct CalendarDay {
  int year = 2020;
  int month = 1;  // 1…12
  int day = 1;
  auto operator<=>(const CalendarDay&) const = default;
};

CalendarDay calendarDayOf(DateTime moment);
/// 00:00 of the day, local.
DateTime startOfCalendarDay(CalendarDay day);
/// The last millisecond of the day (23:59:59.999), local.
DateTime endOfCalendarDay(CalendarDay day);

/// The range of a custom choice of days: from the first day's start to the
/// end of the last, so a range of one day is never empty. The days may come
/// in either order.
ReportDateRange calendarDaysRange(CalendarDay first, CalendarDay last);

/// Whether two optional moments fall on the same local day; two absent ones do.
bool sameCalendarDay(const std::optional<DateTime>& a, const std::optional<DateTime>& b);

/// Whether `range` is the preset's at `now`: all when it has no start, custom
/// never, the others when start and end fall on the preset's days.
bool reportDatePresetMatches(ReportDatePreset preset, const ReportDateRange& range, DateTime now);

/// The preset a range reads as: all without a start, else the first of this
/// month, this week and today that matches, else custom.
ReportDatePreset resolveReportDatePreset(const ReportDateRange& range, DateTime now);

/// @brief The preset the user last picked, which breaks ties between presets
/// of the same days (on the first of the month today's range is also this
/// month's) for as long as it still matches the range; without a pick here,
/// the preset the range names does.
class ReportPresetChoice {
 public:
  void choose(ReportDatePreset preset) { chosen_ = preset; }
  void clear() { chosen_.reset(); }
  std::optional<ReportDatePreset> chosen() const { return chosen_; }
  /// The highlighted preset; a choice that no longer matches is dropped.
  ReportDatePreset active(const ReportDateRange& range, DateTime now);

 private:
  std::optional<ReportDatePreset> chosen_;
};

/// "dd/MM/yyyy" of the local day.
std::string formatShortDate(DateTime moment);
/// The range as "start - end" in that form, "..." for a missing end; none
/// without a start.
std::optional<std::string> formatShortDateRange(const ReportDateRange& range);

}  // namespace tarvex
