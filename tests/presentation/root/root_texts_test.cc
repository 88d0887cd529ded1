// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>

#include "core/l10n/app_localizations.h"
#include "data/types/date_time.h"
#include "presentation/root/clock_text.h"
#include "presentation/root/open_working_turn.h"
#include "presentation/root/shift_control.h"
#include "presentation/root/sign_out_question.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Checks the small texts around the shell: the clock, the shift pill and the sign-out question.
// Each comes from a function of its arguments alone, so time, zone and turn are passed in and no
// real clock is read. The pill and the tap action must agree on what an open turn is, so both are
// checked against the same turns. The fixture sets the default locale for the texts that take no
// locale argument, and clears it afterwards.
class RootTextsTest : public ::testing::Test {
 protected:
  RootTextsTest() { setDefaultLocaleName("es"); }
  ~RootTextsTest() override { clearDefaultLocaleName(); }

  static std::optional<WorkingTurn> turn(bool ended) {
    WorkingTurn t;
    t.id = "t1";
    // The end is 2026-01-01 12:00 UTC. That it is set is what closes the turn.
    if (ended) t.endTime = DateTime::fromMicroseconds(1767268800000000);
    return t;
  }
};

TEST_F(RootTextsTest, ClockTicksThroughMidnightIntoTheNewDay) {
  // Wednesday 2025-12-31 23:59:59 UTC.
  testing::ManualClock clock(Clock::TimePoint(std::chrono::seconds(1767225599)));
  EXPECT_EQ(clockText(clock.now(), "es", "UTC"), (ClockText{"23:59:59", "Mié, 31 Dic"}));
  clock.advance(1s);
  // One second changes the time, weekday, day, month and year together, so a date kept from the
  // previous tick would show here.
  EXPECT_EQ(clockText(clock.now(), "es", "UTC"), (ClockText{"00:00:00", "Jue, 01 Ene"}));
  EXPECT_EQ(clockText(clock.now(), "en", "UTC"), (ClockText{"00:00:00", "Thu, 01 Jan"}));
}

TEST_F(RootTextsTest, ClockPadsAndUsesTheGivenZone) {
  // 2026-01-01 09:05:07 UTC is 04:05:07 in Bogotá.
  const Clock::TimePoint at(std::chrono::seconds(1767258307));
  // Hour, minute and second are all single digits, so each needs its leading zero. Bogotá is five
  // hours behind UTC, which turns 09 into 04.
  EXPECT_EQ(clockText(at, "es", "UTC").time, "09:05:07");
  EXPECT_EQ(clockText(at, "es", "America/Bogota").time, "04:05:07");
}

TEST_F(RootTextsTest, ATurnWithAnEndTimeCountsAsClosed) {
  EXPECT_FALSE(isTurnOpen(std::nullopt));
  EXPECT_FALSE(isTurnOpen(turn(true)));
  EXPECT_TRUE(isTurnOpen(turn(false)));

  const ShiftPillState open = shiftPillState(turn(false));
  EXPECT_TRUE(open.open);
  EXPECT_EQ(open.label, "Turno Activo");
  EXPECT_EQ(open.tooltip, "Cerrar turno");
  EXPECT_EQ(open.hint, "Toca para cerrar turno");
  EXPECT_EQ(shiftAction(turn(false)), ShiftAction::closeTurn);

  // No turn at all and a turn that has ended must look the same and both offer to open one.
  for (const auto& closed : {std::optional<WorkingTurn>(), turn(true)}) {
    const ShiftPillState pill = shiftPillState(closed);
    EXPECT_FALSE(pill.open);
    EXPECT_EQ(pill.label, "Turno Cerrado");
    EXPECT_EQ(pill.tooltip, "Abrir Turno");
    EXPECT_EQ(pill.hint, "Toca para abrir turno");
    EXPECT_EQ(shiftAction(closed), ShiftAction::openTurn);
  }
}

TEST_F(RootTextsTest, SignOutQuestionNamesAnOpenTurn) {
  // The title stays the same; an open turn only adds the sentence saying that it will remain open.
  EXPECT_EQ(signOutQuestion(true),
            (SignOutQuestion{"Cerrar sesión", "¿Estás seguro de cerrar sesión? El turno seguirá abierto."}));
  EXPECT_EQ(signOutQuestion(false), (SignOutQuestion{"Cerrar sesión", "¿Estás seguro de cerrar sesión?"}));
}

}  // namespace
}  // namespace tarvex
