// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"

namespace tarvex {
namespace {

// Schedules are stored as compact JSON text and later combined with a fixed expense row to find
// the bookings that are due. The first tests compare two readers: scheduleFromJson throws on text
// it cannot map but accepts an empty list, while tryParseSchedule returns an empty optional for
// bad text, empty lists and numbers out of range. The due date tests build instants with at() and
// rows with dueRow(), then pass both to pendingDueDates together with an explicit now, so results
// do not depend on the clock. The last tests cover interval counting and booking ids.
TEST(FixedExpenseScheduleTest, EachCaseWritesItsCompactTextAndReadsBackEqual) {
  struct Case {
    ScheduleData schedule;
    const char* text;
  };
  const std::vector<Case> cases = {
      {DailySchedule{{8, 14}}, R"({"hours":[8,14]})"},
      {WeeklySchedule{{1, 3, 5}}, R"({"daysOfWeek":[1,3,5]})"},
      {MonthlySchedule{{1, 15}}, R"({"daysOfMonth":[1,15]})"},
      {AnnualSchedule{{3, 9}, {1}}, R"({"months":[3,9],"daysOfMonth":[1]})"},
      // The lists keep their order and their repeats.
      {DailySchedule{{20, 8, 8}}, R"({"hours":[20,8,8]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scheduleToJson(c.schedule), c.text);
    EXPECT_EQ(scheduleFromJson(c.text), c.schedule) << c.text;
  }
  EXPECT_EQ(defaultScheduleText(FixedExpenseFrequency::daily), R"({"hours":[8]})");
  EXPECT_EQ(defaultScheduleText(FixedExpenseFrequency::weekly), R"({"daysOfWeek":[1]})");
  EXPECT_EQ(defaultScheduleText(FixedExpenseFrequency::monthly), R"({"daysOfMonth":[1]})");
  EXPECT_EQ(defaultScheduleText(FixedExpenseFrequency::annual), R"({"months":[1],"daysOfMonth":[1]})");
}

// The order of keys in the text does not matter. Hours win over daysOfWeek, and months together
// with daysOfMonth give an annual schedule whichever comes first. A key whose value is null counts
// as absent, so {"daysOfMonth":[31],"months":null} is monthly. An empty list still counts as
// present and selects the daily case.
TEST(FixedExpenseScheduleTest, TheFirstPresentKeyDecidesTheCase) {
  struct Case {
    const char* text;
    ScheduleData schedule;
  };
  const std::vector<Case> cases = {
      {R"({"hours":[8],"daysOfWeek":[1]})", DailySchedule{{8}}},
      {R"({"hours":null,"daysOfWeek":[2]})", WeeklySchedule{{2}}},
      {R"({"months":[3,9],"daysOfMonth":[1]})", AnnualSchedule{{3, 9}, {1}}},
      {R"({"daysOfMonth":[1],"months":[3]})", AnnualSchedule{{3}, {1}}},
      {R"({"daysOfMonth":[31],"months":null})", MonthlySchedule{{31}}},
      {R"({"hours":[]})", DailySchedule{{}}},
  };
  for (const Case& c : cases) EXPECT_EQ(scheduleFromJson(c.text), c.schedule) << c.text;
}

// An annual schedule needs both lists, so months alone matches no case. The message prints the map
// without quotes around its keys. A value of the wrong type raises ScheduleTypeError instead.
TEST(FixedExpenseScheduleTest, AMapWithoutACaseNamesItselfInTheError) {
  try {
    scheduleFromJson(R"({"months":[3]})");
    // Without this line a reader that returned normally would skip the catch block and the test
    // would pass.
    FAIL() << "read a schedule without days";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Invalid scheduleData JSON: {months: [3]}");
  }
  EXPECT_THROW(scheduleFromJson(R"({"hours":"8"})"), ScheduleTypeError);
  // A JSON number written with a fraction is refused even when its value is whole.
  EXPECT_THROW(scheduleFromJson(R"({"hours":[8.0]})"), ScheduleTypeError);
  EXPECT_THROW(scheduleFromJson("[]"), ScheduleTypeError);
}

// The accepted ranges are hours 0 to 23, weekdays 1 to 7, month days 1 to 31 and months 1 to 12,
// ends included. Failure is reported by an empty optional and not by an exception, even for text
// that is not JSON.
TEST(FixedExpenseScheduleTest, TheValidatingReaderTakesOnlyWholeSchedulesWithinRange) {
  struct Case {
    const char* text;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"", false}, {"{}", false}, {"[]", false}, {"42", false}, {"null", false}, {"not json", false},
      {R"({"hours":[]})", false}, {R"({"hours":["8"]})", false}, {R"({"hours":[8.0]})", false},
      {R"({"hours":[0,23]})", true}, {R"({"hours":[24]})", false}, {R"({"hours":[-1]})", false},
      {R"({"daysOfWeek":[1,7]})", true}, {R"({"daysOfWeek":[0]})", false}, {R"({"daysOfWeek":[8]})", false},
      {R"({"daysOfMonth":[31]})", true}, {R"({"daysOfMonth":[32]})", false}, {R"({"daysOfMonth":[0]})", false},
      {R"({"months":[12],"daysOfMonth":[1]})", true}, {R"({"months":[13],"daysOfMonth":[1]})", false},
      {R"({"months":[],"daysOfMonth":[1]})", false}, {R"({"months":[2],"daysOfMonth":[]})", false},
      {R"({"months":[3]})", false}, {R"({"hours":[99999999999]})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(tryParseSchedule(c.text).has_value(), c.accepted) << c.text;
}

// ---- due dates ---------------------------------------------------------------

DateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
  // Minutes are added as seconds after the local day and hour have been turned into an instant:
  // at(2025, 4, 1, 0, 30) is local midnight plus 1800 seconds.
  return DateTime::fromSeconds(localMoment(LocalDay{year, month, day}, hour).secondsSinceEpoch() + minute * 60);
}

// The last generated date takes precedence over createdAt as the anchor. A row created on 1
// January and last booked on 10 June at 20:00 has its next dates from 11 June, not from January.
FixedExpense dueRow(DateTime createdAt, std::optional<DateTime> lastGenerated = std::nullopt, int interval = 1,
                    std::optional<DateTime> endDate = std::nullopt) {
  FixedExpense row;
  row.id = "f1";
  row.createdAt = createdAt;
  row.lastGeneratedDate = lastGenerated;
  row.frequencyInterval = interval;
  row.endDate = endDate;
  return row;
}

// Dates come out sorted, after the anchor and up to and including now. The end date is compared as
// an instant: an end of 3 March 00:00 admits a booking at that midnight but not one at 08:00 the
// same day.
TEST(FixedExpenseDueDatesTest, PendingDatesFollowTheCalendar) {
  struct Case {
    const char* what;
    FixedExpense row;
    ScheduleData schedule;
    DateTime now;
    std::vector<DateTime> dates;
  };
  // Intervals count whole calendar units from the anchor's own unit. With interval 3 from 10
  // January the active months are January, April and July; 1 January lies before the anchor, so 1
  // April and 1 July remain. Two month days that shorten to the same last day stay two entries,
  // because they are two bookings.
  const std::vector<Case> cases = {
      {"monthly day 1 created on 10 March: 1 April, not 1 March", dueRow(at(2025, 3, 10, 10)), MonthlySchedule{{1}},
       at(2025, 4, 1, 0, 30), {at(2025, 4, 1)}},
      {"daily at 8 created at 07:30: the same day, once", dueRow(at(2025, 5, 2, 7, 30)), DailySchedule{{8}},
       at(2025, 5, 2, 9), {at(2025, 5, 2, 8)}},
      {"due at now counts", dueRow(at(2025, 5, 2, 7)), DailySchedule{{8}}, at(2025, 5, 2, 8), {at(2025, 5, 2, 8)}},
      {"three days late at 8 and 20", dueRow(at(2025, 1, 1), at(2025, 6, 10, 20)), DailySchedule{{8, 20}},
       at(2025, 6, 13, 21),
       {at(2025, 6, 11, 8), at(2025, 6, 11, 20), at(2025, 6, 12, 8), at(2025, 6, 12, 20), at(2025, 6, 13, 8),
        at(2025, 6, 13, 20)}},
      {"hours in stored order come out sorted", dueRow(at(2025, 6, 1, 1)), DailySchedule{{20, 8}}, at(2025, 6, 1, 23),
       {at(2025, 6, 1, 8), at(2025, 6, 1, 20)}},
      {"daily every second day from the last booking", dueRow(at(2025, 1, 1), at(2025, 6, 10, 8), 2),
       DailySchedule{{8}}, at(2025, 6, 15, 12), {at(2025, 6, 12, 8), at(2025, 6, 14, 8)}},
      {"weekly Monday every 2 weeks created on a Wednesday", dueRow(at(2025, 6, 4, 9), std::nullopt, 2),
       WeeklySchedule{{1}}, at(2025, 6, 30, 12), {at(2025, 6, 16), at(2025, 6, 30)}},
      {"weekly Monday and Friday", dueRow(at(2025, 6, 1, 9)), WeeklySchedule{{5, 1}}, at(2025, 6, 10, 12),
       {at(2025, 6, 2), at(2025, 6, 6), at(2025, 6, 9)}},
      {"nothing falls due between the anchor and now", dueRow(at(2025, 1, 10)), MonthlySchedule{{1}}, at(2025, 1, 20),
       {}},
      {"monthly interval 3", dueRow(at(2025, 1, 10), std::nullopt, 3), MonthlySchedule{{1}}, at(2025, 8, 1),
       {at(2025, 4, 1), at(2025, 7, 1)}},
      {"day 31 falls on each month's last day", dueRow(at(2024, 1, 1, 1)), MonthlySchedule{{31}}, at(2024, 4, 30, 1),
       {at(2024, 1, 31), at(2024, 2, 29), at(2024, 3, 31), at(2024, 4, 30)}},
      {"days 30 and 31 both on 30 April", dueRow(at(2025, 4, 2)), MonthlySchedule{{30, 31}}, at(2025, 5, 1),
       {at(2025, 4, 30), at(2025, 4, 30)}},
      {"29 February in leap years, 28 otherwise", dueRow(at(2023, 1, 1)), AnnualSchedule{{2}, {29}},
       at(2025, 12, 31), {at(2023, 2, 28), at(2024, 2, 29), at(2025, 2, 28)}},
      {"annual every second year", dueRow(at(2020, 1, 5), std::nullopt, 2), AnnualSchedule{{1}, {1}},
       at(2026, 6, 1), {at(2022, 1, 1), at(2024, 1, 1), at(2026, 1, 1)}},
      {"an end date on a due day books that day", dueRow(at(2025, 1, 5), std::nullopt, 1, at(2025, 3, 1)),
       MonthlySchedule{{1}}, at(2025, 6, 1), {at(2025, 2, 1), at(2025, 3, 1)}},
      {"a daily booking after 00:00 of the end day is not made", dueRow(at(2025, 3, 1, 1), std::nullopt, 1, at(2025, 3, 3)),
       DailySchedule{{8}}, at(2025, 3, 9), {at(2025, 3, 1, 8), at(2025, 3, 2, 8)}},
      {"an end date before the anchor books nothing", dueRow(at(2025, 3, 1), at(2025, 5, 1), 1, at(2025, 4, 1)),
       MonthlySchedule{{1}}, at(2025, 9, 1), {}},
      {"empty lists book nothing", dueRow(at(2025, 1, 1)), AnnualSchedule{{}, {1}}, at(2026, 1, 1), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(pendingDueDates(c.row, c.schedule, c.now), c.dates) << c.what;
}

TEST(FixedExpenseDueDatesTest, IntervalsCountFromTheAnchorsDayAndWeek) {
  // Weeks are calendar weeks, not spans of seven days from the anchor. This Wednesday belongs to
  // the week of Monday 2 June, so 9 June is one week on and inactive, while 16 June is two weeks
  // on and active although only 12 days have passed.
  const LocalDay wednesday{2025, 6, 4};
  EXPECT_FALSE(isIntervalWeekActive(LocalDay{2025, 6, 9}, wednesday, 2));
  EXPECT_TRUE(isIntervalWeekActive(LocalDay{2025, 6, 16}, wednesday, 2));
  EXPECT_FALSE(isIntervalWeekActive(LocalDay{2025, 5, 26}, wednesday, 2));  // before the anchor
  EXPECT_TRUE(isIntervalDayActive(LocalDay{2025, 3, 1}, LocalDay{2025, 2, 27}, 2));  // across February's end
  // Two days before the anchor would fit an interval of 2 by remainder alone, yet days before the
  // anchor are inactive. With interval 1 the same day is active.
  EXPECT_FALSE(isIntervalDayActive(LocalDay{2025, 2, 25}, LocalDay{2025, 2, 27}, 2));
  EXPECT_TRUE(isIntervalDayActive(LocalDay{2025, 2, 25}, LocalDay{2025, 2, 27}, 1));
  EXPECT_EQ(isoWeekday(LocalDay{2024, 1, 1}), 1);
  EXPECT_EQ(isoWeekday(LocalDay{2024, 1, 7}), 7);
}

// The same inputs must give the same id, so that generating a booking again can be recognised. The
// ordinal separates bookings that share an instant, such as days 30 and 31 both falling on 30
// April.
TEST(FixedExpenseDueDatesTest, ABookingsIdDependsOnlyOnTheFixedExpenseTheInstantAndTheOrdinal) {
  const std::string first = fixedExpenseBookingId("f1", at(2025, 4, 30));
  EXPECT_EQ(first, fixedExpenseBookingId("f1", at(2025, 4, 30)));
  EXPECT_EQ(first.size(), 36u);
  // In the 36-character UUID text, index 14 holds the version digit; 5 marks an id derived from a
  // name by hashing, not a random one.
  EXPECT_EQ(first[14], '5');
  EXPECT_NE(first, fixedExpenseBookingId("f1", at(2025, 4, 30), 1));
  EXPECT_NE(first, fixedExpenseBookingId("f2", at(2025, 4, 30)));
  EXPECT_NE(first, fixedExpenseBookingId("f1", at(2025, 5, 31)));
}

}  // namespace
}  // namespace tarvex
