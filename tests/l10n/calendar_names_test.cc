// SPDX-License-Identifier: MIT
#include "core/l10n/calendar_names.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

TEST(CalendarNamesTest, DaysAndMonthsInTheLanguagesOwnWordsCapitalised) {
  struct Case {
    const char* locale;
    int weekday;
    const char* day;
    int month;
    const char* monthName;
  };
  const Case cases[] = {
      {"en", 1, "Mon", 3, "Mar"},
      {"es", 4, "Jue", 8, "Ago"},
      {"de", 7, "So.", 12, "Dez"},
      {"fr", 3, "Mer.", 2, "Févr."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(weekdayShortName(c.weekday, c.locale), c.day) << c.locale;
    EXPECT_EQ(monthShortName(c.month, c.locale), c.monthName) << c.locale;
  }
  EXPECT_EQ(monthShortName(13, "en"), "13") << "out of the year: the number";
}

}  // namespace
}  // namespace tarvex
