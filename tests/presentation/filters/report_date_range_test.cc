// SPDX-License-Identifier: MIT
#include "presentation/filters/report_date_range.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/filters/filter_description.h"
#include "presentation/filters/report_filter_texts.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;
using testing::ScopedTimeZone;

// Checks how report date ranges are made from presets, recognised again from their days, compared
// with the period before and written out as text. A fixed time zone is set for each test, so local
// midnights and the days of 23 or 25 hours come out the same on every machine. Each test passes
// its own "now" instead of reading the clock. A range carries its start and end and also the
// preset it was made from; several tests turn on whether that preset is used or just the days.
class ReportDates : public ::testing::Test {
 protected:
  // Madrid's rules: the changes of summer time fall inside the tests' weeks.
  ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
  // Spanish is fixed here, so the tests below can compare with literal texts.
  AppLocalizationsEs l10n_;
};

TEST_F(ReportDates, PresetsStartAtLocalMidnightAndEndNow) {
  struct Case {
    const char* name;
    DateTime now;
    ReportDatePreset preset;
    DateTime start;
  };
  // Weeks run from Monday to Sunday: Sunday 22 March still belongs to the week of the 16th, and
  // Wednesday 1 April to the one that began on 30 March.
  const Case cases[] = {
      {"today", localTime(2026, 3, 18, 15, 30), ReportDatePreset::today, localTime(2026, 3, 18)},
      {"week on a Wednesday", localTime(2026, 3, 18, 15, 30), ReportDatePreset::thisWeek, localTime(2026, 3, 16)},
      {"week on a Sunday", localTime(2026, 3, 22, 23, 59), ReportDatePreset::thisWeek, localTime(2026, 3, 16)},
      {"week on a Monday", localTime(2026, 3, 16, 0, 5), ReportDatePreset::thisWeek, localTime(2026, 3, 16)},
      {"week over the month's turn", localTime(2026, 4, 1, 0, 30), ReportDatePreset::thisWeek, localTime(2026, 3, 30)},
      // Six days of 24 hours back from here would be Tuesday: summer time ends on this Sunday.
      {"week summer time ends", localTime(2026, 10, 25, 23, 30), ReportDatePreset::thisWeek, localTime(2026, 10, 19)},
      {"month", localTime(2026, 3, 18, 15, 30), ReportDatePreset::thisMonth, localTime(2026, 3, 1)},
      {"month on its first day", localTime(2026, 3, 1, 0, 0), ReportDatePreset::thisMonth, localTime(2026, 3, 1)},
  };
  for (const Case& c : cases) {
    const ReportDateRange range = reportDatePresetRange(c.preset, c.now);
    EXPECT_EQ(range.start, c.start) << c.name;
    // The range reaches to the end of today rather than to the moment of asking, so at 15:30 it
    // already covers the evening.
    EXPECT_EQ(range.end, endOfCalendarDay(calendarDayOf(c.now))) << c.name << ": later sales of today still count";
  }
  // Neither preset has days of its own, so both give a range without start or end.
  EXPECT_EQ(reportDatePresetRange(ReportDatePreset::all, localTime(2026, 3, 18)), ReportDateRange{});
  EXPECT_EQ(reportDatePresetRange(ReportDatePreset::custom, localTime(2026, 3, 18)), ReportDateRange{});
}

TEST_F(ReportDates, RangesResolveToTheFirstMatchingPresetInMonthWeekTodayOrder) {
  struct Case {
    const char* name;
    DateTime now;
    ReportDatePreset chosen;
    ReportDatePreset resolved;
  };
  // Ties come from presets that cover the same days. On Monday 16 March today and this week both
  // start on the 16th, and the week is tried first. 1 June 2026 is a Monday, so on 3 June the week
  // and the month both start on the 1st and the month wins.
  const Case cases[] = {
      {"today on a Wednesday", localTime(2026, 3, 18, 9), ReportDatePreset::today, ReportDatePreset::today},
      {"today on a Monday", localTime(2026, 3, 16, 9), ReportDatePreset::today, ReportDatePreset::thisWeek},
      {"today on the first", localTime(2026, 4, 1, 9), ReportDatePreset::today, ReportDatePreset::thisMonth},
      {"week starting on the first", localTime(2026, 6, 3, 9), ReportDatePreset::thisWeek,
       ReportDatePreset::thisMonth},
      {"week", localTime(2026, 3, 18, 9), ReportDatePreset::thisWeek, ReportDatePreset::thisWeek},
      {"all", localTime(2026, 3, 18, 9), ReportDatePreset::all, ReportDatePreset::all},
  };
  // Resolving goes by the days alone: the preset the range was made from is ignored, or "today" on
  // a Monday would come back as today.
  for (const Case& c : cases)
    EXPECT_EQ(resolveReportDatePreset(reportDatePresetRange(c.chosen, c.now), c.now), c.resolved) << c.name;

  // Yesterday's today is nothing today.
  const DateTime yesterday = localTime(2026, 3, 17, 20);
  const ReportDateRange stored = reportDatePresetRange(ReportDatePreset::today, yesterday);
  // The stored range starts on the 17th, while on the 18th today starts on the 18th, the week on
  // the 16th and the month on the 1st, so nothing matches.
  EXPECT_EQ(resolveReportDatePreset(stored, localTime(2026, 3, 18, 8)), ReportDatePreset::custom);
}

TEST_F(ReportDates, AnExplicitChoiceWinsTiesWhileItStillMatches) {
  const DateTime firstOfMonth = localTime(2026, 4, 1, 10);
  ReportPresetChoice choice;
  choice.choose(ReportDatePreset::today);
  const ReportDateRange today = reportDatePresetRange(ReportDatePreset::today, firstOfMonth);
  // On the first of the month the range also fits this month, which resolving by days would
  // return. The pick decides as long as it still fits.
  EXPECT_EQ(choice.active(today, firstOfMonth), ReportDatePreset::today);
  choice.clear();
  // Without a pick the range's own preset holds (another tab's bar chose it);
  // a range of the same days that names none reads as this month.
  EXPECT_EQ(choice.active(today, firstOfMonth), ReportDatePreset::today);
  // Copying just the start and end leaves the preset behind.
  const ReportDateRange days{today.start, today.end};
  EXPECT_EQ(choice.active(days, firstOfMonth), ReportDatePreset::thisMonth);

  // A range changed by other means takes the highlight away for good.
  choice.choose(ReportDatePreset::today);
  // Asking for the active preset is not a plain read: when the pick no longer fits the range, it
  // is also forgotten. That is why the check of chosen() has to come after this call.
  EXPECT_EQ(choice.active(ReportDateRange{}, firstOfMonth), ReportDatePreset::all);
  EXPECT_FALSE(choice.chosen());
  // Custom never matches: it lasts one look only.
  choice.choose(ReportDatePreset::custom);
  EXPECT_EQ(choice.active(days, firstOfMonth), ReportDatePreset::thisMonth);
}

TEST_F(ReportDates, APickedRangeEndsAtTheEndOfItsLastDayAndStillReadsAsThisMonth) {
  const DateTime now = localTime(2026, 3, 18, 11);
  const ReportDateRange oneDay = calendarDaysRange({2026, 3, 5}, {2026, 3, 5});
  EXPECT_EQ(oneDay.start, localTime(2026, 3, 5));
  // Ends are inclusive, one millisecond before the next local midnight.
  EXPECT_EQ(oneDay.end->millisecondsSinceEpoch(), localTime(2026, 3, 6).millisecondsSinceEpoch() - 1);
  // The day of the change to summer time has 23 hours.
  const ReportDateRange shortDay = calendarDaysRange({2026, 3, 29}, {2026, 3, 29});
  // Adding 24 hours to the start would run an hour into 30 March. The end has to come from the
  // calendar instead: 23 × 3,600,000 − 1 = 82,799,999 ms after the start.
  EXPECT_EQ(shortDay.end->millisecondsSinceEpoch() - shortDay.start->millisecondsSinceEpoch(), 23 * 3600000LL - 1);
  // Days given the other way round.
  EXPECT_EQ(calendarDaysRange({2026, 3, 9}, {2026, 3, 2}), calendarDaysRange({2026, 3, 2}, {2026, 3, 9}));

  // Days picked by hand count as this month when they run from the 1st to today, the 18th. One day
  // off at either end, as in the two checks below, makes the range custom.
  EXPECT_EQ(resolveReportDatePreset(calendarDaysRange({2026, 3, 1}, {2026, 3, 18}), now),
            ReportDatePreset::thisMonth);
  EXPECT_EQ(resolveReportDatePreset(calendarDaysRange({2026, 3, 2}, {2026, 3, 18}), now), ReportDatePreset::custom);
  EXPECT_EQ(resolveReportDatePreset(calendarDaysRange({2026, 3, 1}, {2026, 3, 17}), now), ReportDatePreset::custom);
}

TEST_F(ReportDates, GrowthOfAPeriodUnderWayComparesTheSameElapsedPartOfThePeriodBefore) {
  struct Case {
    const char* name;
    ReportDatePreset preset;
    DateTime now;
    // The start of the whole period before, from which the shortened window is measured.
    DateTime previousStart;
    DateTime previousEnd;
  };
  // 18 March 2026 is a Wednesday.
  const Case cases[] = {
      {"today at 09:00", ReportDatePreset::today, localTime(2026, 3, 18, 9), localTime(2026, 3, 17),
       localTime(2026, 3, 17, 9)},
      {"today at 15:00", ReportDatePreset::today, localTime(2026, 3, 18, 15), localTime(2026, 3, 17),
       localTime(2026, 3, 17, 15)},
      {"today at 23:59", ReportDatePreset::today, localTime(2026, 3, 18, 23, 59), localTime(2026, 3, 17),
       localTime(2026, 3, 17, 23, 59)},
      {"today on the first of a year", ReportDatePreset::today, localTime(2026, 1, 1, 9), localTime(2025, 12, 31),
       localTime(2025, 12, 31, 9)},
      {"today on a Monday", ReportDatePreset::today, localTime(2026, 3, 16, 15), localTime(2026, 3, 15),
       localTime(2026, 3, 15, 15)},
      // The first day of a week or a month is no day against the day before.
      {"this week on its Monday at 15:00", ReportDatePreset::thisWeek, localTime(2026, 3, 16, 15),
       localTime(2026, 3, 9), localTime(2026, 3, 9, 15)},
      {"this month on its first at 15:00", ReportDatePreset::thisMonth, localTime(2026, 4, 1, 15),
       localTime(2026, 3, 1), localTime(2026, 3, 1, 15)},
      // Summer time starts at 02:00 this Sunday: 152 hours into the week, but
      // the week before is compared to the same 09:00.
      {"this week on the Sunday summer time starts", ReportDatePreset::thisWeek, localTime(2026, 3, 29, 9),
       localTime(2026, 3, 16), localTime(2026, 3, 22, 9)},
      {"this week at 09:00", ReportDatePreset::thisWeek, localTime(2026, 3, 18, 9), localTime(2026, 3, 9),
       localTime(2026, 3, 11, 9)},
      {"this week at 15:00", ReportDatePreset::thisWeek, localTime(2026, 3, 18, 15), localTime(2026, 3, 9),
       localTime(2026, 3, 11, 15)},
      {"this week at 23:59", ReportDatePreset::thisWeek, localTime(2026, 3, 18, 23, 59), localTime(2026, 3, 9),
       localTime(2026, 3, 11, 23, 59)},
      {"this month at 09:00", ReportDatePreset::thisMonth, localTime(2026, 3, 18, 9), localTime(2026, 2, 1),
       localTime(2026, 2, 18, 9)},
      {"this month at 15:00", ReportDatePreset::thisMonth, localTime(2026, 3, 18, 15), localTime(2026, 2, 1),
       localTime(2026, 2, 18, 15)},
      {"this month at 23:59", ReportDatePreset::thisMonth, localTime(2026, 3, 18, 23, 59), localTime(2026, 2, 1),
       localTime(2026, 2, 18, 23, 59)},
      {"this month in January", ReportDatePreset::thisMonth, localTime(2026, 1, 20, 15), localTime(2025, 12, 1),
       localTime(2025, 12, 20, 15)},
      // February is shorter: the window stops at its last millisecond.
      {"this month past the length of the month before", ReportDatePreset::thisMonth, localTime(2026, 3, 31, 15),
       localTime(2026, 2, 1), DateTime::fromMilliseconds(localTime(2026, 3, 1).millisecondsSinceEpoch() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The range ends tonight, so the elapsed part has to come from "now". The window ends on the
    // matching day of the period before, at the same clock time: Wednesday 18 March at 09:00 pairs
    // with Wednesday 11 March at 09:00 for the week, and with 18 February at 09:00 for the month.
    // 31 March has no match in February, so that window closes at the end of the 28th.
    const auto window = reportGrowthComparisonWindow(reportDatePresetRange(c.preset, c.now), c.now);
    // Asserted, not expected, because the lines below dereference the optional.
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(window->start, c.previousStart);
    EXPECT_EQ(window->end, c.previousEnd);
  }
  // A range that names no preset compares as the preset its days read as:
  // on the first of a month, the month.
  const DateTime firstOfMonth = localTime(2026, 4, 1, 15);
  const ReportDateRange today = reportDatePresetRange(ReportDatePreset::today, firstOfMonth);
  // Had the range kept its preset of today, the window would start on 31 March, the day before.
  // Without it the days read as this month, which compares from 1 March.
  EXPECT_EQ(reportGrowthComparisonWindow(ReportDateRange{today.start, today.end}, firstOfMonth)->start,
            localTime(2026, 3, 1));
  const DateTime now = localTime(2026, 3, 18, 9);
  // A range without dates has no period before it, and neither does a custom one such as 2 to 8
  // March. Callers have to cope with an empty result.
  EXPECT_EQ(reportGrowthComparisonWindow(ReportDateRange{}, now), std::nullopt);
  EXPECT_EQ(reportGrowthComparisonWindow(calendarDaysRange({2026, 3, 2}, {2026, 3, 8}), now), std::nullopt);
}

TEST_F(ReportDates, BarTextsShowTheDaysOfTheRangeAndThePresets) {
  const DateTime now = localTime(2026, 3, 18, 11);
  EXPECT_EQ(reportRangeChipText({}, l10n_), "Todas las fechas");
  EXPECT_EQ(reportRangeChipText({localTime(2026, 3, 1), now}, l10n_), "01/03/2026 - 18/03/2026");
  // An open end is shown as dots rather than filled in with today.
  EXPECT_EQ(reportRangeChipText({localTime(2026, 3, 1), std::nullopt}, l10n_), "01/03/2026 - ...");

  // This range goes into every case below, but its days show up just where custom is both the row
  // asked for and the active preset.
  const ReportDateRange picked{localTime(2026, 2, 3), localTime(2026, 2, 9)};
  struct Case {
    ReportDatePreset preset;
    ReportDatePreset active;
    std::optional<std::string> detail;
  };
  // Presets under way are described up to today, so the week reads 16 to 18 March and not up to
  // Sunday the 22nd. Custom shows the picked days while it is active and otherwise an invitation
  // to choose some.
  const Case cases[] = {
      {ReportDatePreset::all, ReportDatePreset::custom, std::nullopt},
      {ReportDatePreset::today, ReportDatePreset::custom, "18/03/2026"},
      {ReportDatePreset::thisWeek, ReportDatePreset::custom, "16/03/2026 - 18/03/2026"},
      {ReportDatePreset::thisMonth, ReportDatePreset::custom, "01/03/2026 - 18/03/2026"},
      {ReportDatePreset::custom, ReportDatePreset::custom, "03/02/2026 - 09/02/2026"},
      {ReportDatePreset::custom, ReportDatePreset::thisMonth, "Selecciona un rango"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reportPresetDetail(c.preset, c.active, picked, now, l10n_), c.detail)
        << reportDatePresetLabel(c.preset, l10n_);
  EXPECT_EQ(reportDatePresetLabel(ReportDatePreset::custom, l10n_), "Rango");
}

TEST_F(ReportDates, FilterDescriptionsJoinTheFiltersThatHaveAValue) {
  EXPECT_EQ(buildFilterDescription(l10n_, {}), "Sin filtros aplicados");
  // A missing value and an empty text are treated alike. When no filter is left, the result is the
  // same sentence as for no filters at all.
  EXPECT_EQ(buildFilterDescription(l10n_, {{"Fechas", std::nullopt}, {"Usuario", ""}}), "Sin filtros aplicados");
  // The filter without a value sits between the other two and leaves no stray separator. The rest
  // keep the order they were given in.
  EXPECT_EQ(buildFilterDescription(l10n_, {{"Usuario", "Ana"}, {"Fechas", std::nullopt}, {"Tipo", "Venta"}}),
            "Usuario: Ana | Tipo: Venta");

  struct Case {
    std::optional<DateTime> start;
    std::optional<DateTime> end;
    std::optional<std::string> text;
  };
  // An open side is named in words, Inicio or Hoy. With both sides open there is no text at all,
  // which is the kind of missing value buildFilterDescription skips. The time of day is not shown:
  // 23:59 on 7 February prints as that day.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {localTime(2026, 1, 5), localTime(2026, 2, 7, 23, 59), "05/01/2026 - 07/02/2026"},
      {std::nullopt, localTime(2026, 2, 7), "Inicio - 07/02/2026"},
      {localTime(2026, 1, 5), std::nullopt, "05/01/2026 - Hoy"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDateRange(l10n_, c.start, c.end), c.text);
}

}  // namespace
}  // namespace tarvex
