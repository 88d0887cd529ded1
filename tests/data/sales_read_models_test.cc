// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/models/comanda_display_id.h"
#include "core/l10n/app_localizations.h"
#include "data/models/working_turn_duration.h"

namespace tarvex {
namespace {

// Two short display texts are checked: the label of a kitchen order and the length of a working
// turn. The label uses the turn number when there is one and otherwise the start of the id. The
// length is formatted in the current language from a start and an optional end, so its fixture
// sets the locale name and clears it again.
TEST(FormatComandaDisplayId, TurnNumberWinsOverTheId) {
  EXPECT_EQ(formatComandaDisplayId("a1b2c3d4-0000", 12), "#12");
  EXPECT_EQ(formatComandaDisplayId("a1b2c3d4-0000", 0), "#0");  // a given zero is a number
  EXPECT_EQ(formatComandaDisplayId("a1b2c3d4-0000", -3), "#-3");
}

// Six is an upper limit: a shorter id is shown whole.
TEST(FormatComandaDisplayId, WithoutTurnNumberShowsSixUpperCaseCharacters) {
  EXPECT_EQ(formatComandaDisplayId("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", std::nullopt), "#A1B2C3");
  EXPECT_EQ(formatComandaDisplayId("ab1", std::nullopt), "#AB1");
  // The cut counts ñ and ú as one character each although they take two bytes in UTF-8, and
  // upper-casing leaves both as they are.
  EXPECT_EQ(formatComandaDisplayId("ñandú-xyz", std::nullopt), "#ñANDú-");  // whole characters, never bytes
}

class WorkingTurnDuration : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("es"); }
  void TearDown() override { clearDefaultLocaleName(); }

  // The start is fixed, so the argument is the exact span in seconds and may be negative.
  static std::string closedAfter(std::int64_t seconds) {
    const DateTime start = DateTime::fromSeconds(1700000000);
    return workingTurnDurationText(start, DateTime::fromSeconds(1700000000 + seconds));
  }
};

TEST_F(WorkingTurnDuration, OpenTurnIsInProgressWhateverItsStart) {
  EXPECT_EQ(workingTurnDurationText(DateTime::fromSeconds(0), std::nullopt), "En curso");
  EXPECT_EQ(workingTurnDurationText(DateTime::fromSeconds(4000000000), std::nullopt), "En curso");
}

TEST_F(WorkingTurnDuration, WholeHoursAndMinutesTruncated) {
  EXPECT_EQ(closedAfter(59 * 60 + 59), "59 min");
  EXPECT_EQ(closedAfter(60 * 60), "1 h 0 min");
  // The 30 seconds left after 2 hours and 5 minutes are dropped, not rounded.
  EXPECT_EQ(closedAfter(2 * 3600 + 5 * 60 + 30), "2 h 5 min");
  EXPECT_EQ(closedAfter(0), "0 min");
}

// An end before the start is shown as a negative span, never as a positive one.
TEST_F(WorkingTurnDuration, EndBeforeStartShowsAMinusSign) {
  EXPECT_EQ(closedAfter(-90 * 60), "-1 h 30 min");
  EXPECT_EQ(closedAfter(-(2 * 3600 + 5 * 60 + 30)), "-2 h 5 min");
  EXPECT_EQ(closedAfter(-60 * 60), "-1 h 0 min");
  EXPECT_EQ(closedAfter(-(59 * 60 + 59)), "-59 min");
  // Truncation goes towards zero: -90 seconds is -1 minute, where rounding down would give -2.
  EXPECT_EQ(closedAfter(-90), "-1 min");
  EXPECT_EQ(closedAfter(-59), "0 min");  // under a whole minute either way
  // Instants at the ends of the range: the span is still exact.
  EXPECT_EQ(workingTurnDurationText(DateTime::fromMicroseconds(INT64_MAX), DateTime::fromMicroseconds(INT64_MIN)),
            "-5124095576 h 1 min");
  setDefaultLocaleName("de");
  EXPECT_EQ(closedAfter(-90 * 60), "-1 Std. 30 Min.");
}

TEST_F(WorkingTurnDuration, FollowsTheCurrentLanguage) {
  setDefaultLocaleName("de");
  EXPECT_EQ(closedAfter(3 * 3600 + 60), "3 Std. 1 Min.");
  EXPECT_EQ(closedAfter(90), "1 Min.");
  setDefaultLocaleName("en_US");
  EXPECT_EQ(workingTurnDurationText(DateTime::fromSeconds(0), std::nullopt), "In progress");
}

}  // namespace
}  // namespace tarvex
