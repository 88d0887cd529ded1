// SPDX-License-Identifier: MIT
#pragma once
// When a fixed expense falls due: the dates after its last booking (or its
// creation) up to now that its schedule names, on the device's local
// calendar. Pure: the caller gives the moment judged against.
#include <string>
#include <vector>

#include "data/models/fixed_expense_schedule.h"
#include "data/tables/fixed_expenses.h"
#include "data/types/date_time.h"

namespace tarvex {

/// A day of the local calendar.
struct LocalDay {
  int year = 1970;
  int month = 1;  ///< 1 to 12
  int day = 1;    ///< 1 to 31
  bool operator==(const LocalDay&) const = default;
};

/// The local day of an instant.
LocalDay localDayOf(DateTime moment);
/// The local instant of that day at hh:00:00 (held as local time).
DateTime localMoment(LocalDay day, int hour = 0);
/// Days from 1970-01-01 to the day (negative before it): the calendar's own count, free of DST.
long long civilDayNumber(LocalDay day);
/// ISO weekday, Monday 1 to Sunday 7.
int isoWeekday(LocalDay day);
int daysInMonth(int year, int month);

/// With an interval of 1 or less every day; else the days whose distance
/// from the anchor's day is a non-negative multiple of it.
bool isIntervalDayActive(LocalDay day, LocalDay anchor, int interval);
/// The same over the weeks between the Mondays of the two days' weeks.
bool isIntervalWeekActive(LocalDay day, LocalDay anchor, int interval);

/// The due dates of the fixed expense that are strictly after its anchor (its
/// last generated date, else its creation time), at or before `now` and at or
/// before its end date when it has one; ascending, repeats kept. Daily and
/// weekly visit every day from the anchor's to today, monthly every month and
/// annual every year, counting intervals from the anchor's period. A day the
/// month lacks falls on its last day.
std::vector<DateTime> pendingDueDates(const FixedExpense& fixedExpense, const ScheduleData& schedule, DateTime now);

/// The name-based (version 5) id of the expense that books `due` for the
/// fixed expense: the same pair always gives the same id, on every device.
/// `ordinal` tells apart the bookings of one instant (days 30 and 31 both
/// fall on 30 April): 0 for the first, 1 for the next.
std::string fixedExpenseBookingId(const std::string& fixedExpenseId, DateTime due, int ordinal = 0);

}  // namespace tarvex
